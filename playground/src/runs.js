// Runs: Run, and the traced runs whose steps the page shows, made in the
// worker; what a run showed, put away when the program or worlds change.
import { markRunLines } from "./editor.js";
import { showEnds } from "./draw.js";
import { checkExercise } from "./exercise.js";
import { checkLesson } from "./lesson.js";
import { $, RUN_LIMIT, WATCH_LIMIT, page, say } from "./page.js";
import { checkNow, codeMarked, programName, programText } from "./program-panel.js";
import { chooseRun, goTo, playRun, render, stopPlaying } from "./watch.js";
import { markInputError, showWorlds } from "./worlds-view.js";
import { errorSentence, namingWorld, runSummary } from "./outcome.js";

export function setRunning(running) {
  $("stop").disabled = !running;
  $("run").disabled = running;
}

/** The hint to a run's error under its outcome, or none for null. */
export function showRunHint(hint) {
  const box = $("run-hint");
  if (!hint) {
    box.replaceChildren();
    return;
  }
  if (box.dataset.text === hint && box.firstChild) return;
  const words = document.createElement("p");
  const label = document.createElement("strong");
  label.textContent = "Hint: ";
  words.append(label, ...codeMarked(hint));
  box.dataset.text = hint;
  box.replaceChildren(words);
}

/** The world of a traced run that the watch limit cut short, or undefined. */
function cutShort(parsed) {
  return parsed && parsed.runs.find((r) => r.error && /stopped after \d+ calls?,/.test(r.error.message));
}

/** Run: the program on every world, its output and outcome, and the robot
 * played through the run of the world chosen at the speed chosen. A run
 * with the trace gives all of it at once; a program with problems, whose
 * run writes no trace, and a world's run longer than the page keeps step
 * by step, whose end only a run without the trace reaches, are run (again)
 * without it. */
export async function run() {
  checkNow();
  const problems = Boolean(page.checked && page.checked.status !== 0);
  if (problems) say("The program has problems; the list under it says which.", "error", null, true);
  stopPlaying();
  dropTrace();
  page.shown = true;
  const program = programText(),
    worlds = $("worlds-text").value;
  setRunning(true);
  $("outcome").className = "";
  $("outcome").textContent = "Running…";
  showRunHint(null);
  const changed = () => programText() !== program || $("worlds-text").value !== worlds;
  const limit = watchLimit();
  let traced = null,
    result = null;
  // Run stays pressed until the run's end is shown, the exercise checked.
  if (!problems) {
    traced = await page.runner.run(programName(), program, worlds, { trace: true, maxCalls: limit });
    if (!traced.stopped && !changed() && !traced.parseError && !cutShort(traced.parsed)) {
      const stderr = traced.parsed.reports.map((line) => line + "\n").join("");
      result = { status: traced.status, stdout: traced.stdout, stderr, hint: traced.hint };
    }
  }
  if (!result && !(traced && (traced.stopped || changed()))) {
    result = await page.runner.run(programName(), program, worlds, { maxCalls: RUN_LIMIT });
  }
  if (!result || result.stopped) {
    setRunning(false);
    $("outcome").textContent = "Stopped.";
    return result || traced;
  }
  if (changed()) {
    setRunning(false);
    $("outcome").textContent = "The program or the worlds changed during the run: Run runs them again.";
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  }
  page.lastRun = result;
  $("output").textContent = result.stdout + result.stderr;
  const summary = runSummary(result, page.worlds.length, problems);
  $("outcome").className = summary.kind;
  $("outcome").textContent = summary.text;
  showRunHint(result.hint);
  markInputError(result.stderr);
  const checked = page.exercise ? await checkExercise() : page.lesson ? await checkLesson() : null;
  if (traced && !(checked && checked.stopped)) showRunEnds(traced, limit, summary);
  else setRunning(false);
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

/** Run from its key, as a press of the button would, which is off while a
 * run goes on. */
export function runByKey() {
  if (page.engine && !$("run").disabled) run();
}

/** After Run, what its trace shows: each world's end beside its output,
 * and the robot played through the run of the world chosen, from its start
 * at the speed chosen (Skip to the end skips it); a run too long to keep
 * step by step shows its last step kept at once, and says so. Run's own
 * output and outcome stay. */
function showRunEnds(traced, limit, summary) {
  if (traced.parseError || !traced.parsed.runs.length) {
    $("step-label").textContent = "no world ran";
    setRunning(false);
    return;
  }
  const trace = traced.parsed;
  trace.hint = traced.hint || null;
  // A recursion is told at its call, which the trace knows.
  const failed = trace.runs.find((r) => r.error);
  if (failed && failed.error.kind === "Recursion" && failed.count > 0) {
    summary = { kind: "error", text: errorSentence(failed.error, trace.line[failed.first + failed.count - 1]) };
  }
  trace.summary = namingWorld(summary, trace.runs, page.worlds.length);
  if (cutShort(trace)) {
    say(
      `The strip shows the first ${limit.toLocaleString("en")} steps of a long world's run, not its end: ` +
        `watching keeps that many (of ${WATCH_LIMIT.toLocaleString("en")} for all the worlds).`,
      "note",
      null,
      true,
    );
  }
  showTrace(trace, Math.min(page.runIndex, trace.runs.length - 1));
  const chosen = trace.runs[page.runIndex];
  if (cutShort({ runs: [chosen] }) || !chosen.count) {
    goTo(chosen.count);
    setRunning(false);
  } else {
    playRun();
  }
}

/** Calls that each run watched may make: WATCH_LIMIT in all, so that the
 * steps of many worlds fit in memory, and never fewer than 100,000. */
export function watchLimit() {
  return Math.max(100_000, Math.floor(WATCH_LIMIT / Math.max(1, page.worlds.length)));
}

/** Calls of a first short run, whose steps show while the whole run goes on. */
export const PREVIEW_CALLS = 5000;

/** Runs the program with the trace on to watch it; false when stopped. A
 * first run of a few calls shows the first steps at once; when it was cut
 * short, the whole run follows in the worker and takes its place, at the
 * step shown then. */
export async function makeTrace() {
  const limit = watchLimit();
  const program = programText(),
    worlds = $("worlds-text").value;
  const result = await tracedRun(program, worlds, Math.min(PREVIEW_CALLS, limit));
  if (!result) return false;
  const cut =
    result.parsed && result.parsed.runs.find((r) => r.error && /stopped after \d+ calls?,/.test(r.error.message));
  if (!cut || limit <= PREVIEW_CALLS) return finishTrace(result, limit);
  // The run cut short goes on: its steps so far show, without its end.
  cut.error = null;
  cut.partial = true;
  showTrace(result.parsed);
  page.whole = wholeTrace(program, worlds, limit, result.parsed);
  return true;
}

export async function wholeTrace(program, worlds, limit, preview) {
  const result = await tracedRun(program, worlds, limit, "Running the rest of the run…");
  page.whole = null;
  if (page.trace !== preview) return;
  if (!result) {
    // Stopped: the first steps stay, and say where the run was stopped.
    for (const run of preview.runs) if (run.partial) run.partial = "stopped";
    render();
    return;
  }
  const keep = { runIndex: page.runIndex, step: page.step };
  if (finishTrace(result, limit) && keep.runIndex < page.trace.runs.length) {
    chooseRun(keep.runIndex);
    goTo(keep.step);
  }
}

/** A traced run in the worker; null when it was stopped, or when the program
 * or the worlds changed meanwhile. */
export async function tracedRun(program, worlds, maxCalls, doing = "Running with the trace…") {
  setRunning(true);
  page.shown = true;
  if (doing !== null) {
    $("outcome").className = "";
    $("outcome").textContent = doing;
    showRunHint(null);
  }
  let result;
  try {
    result = await page.runner.run(programName(), program, worlds, { trace: true, maxCalls });
  } finally {
    setRunning(false);
  }
  if (result.stopped) {
    if (doing !== null) $("outcome").textContent = "Stopped.";
    return doing === null ? result : null;
  }
  if (programText() !== program || $("worlds-text").value !== worlds) {
    if (doing !== null)
      $("outcome").textContent = "The program or the worlds changed during the run: Step runs them again.";
    return null;
  }
  return result;
}

/** Shows the trace of a whole run; false when there is none to show. */
export function finishTrace(result, limit) {
  if (result.parseError) {
    say(result.parseError);
    return false;
  }
  const trace = result.parsed;
  trace.hint = result.hint || null;
  // What the run printed besides the trace.
  const reports = trace.reports.map((line) => line + "\n").join("");
  $("output").textContent = result.stdout + reports;
  markInputError(reports);
  if (!trace.runs.length) {
    $("outcome").className = "error";
    $("outcome").textContent = "No world was run: the output says why.";
    return false;
  }
  if (trace.runs.some((r) => r.error && /stopped after \d+ calls?,/.test(r.error.message))) {
    say(
      `Watching keeps the first ${limit.toLocaleString("en")} calls of each run (of ` +
        `${WATCH_LIMIT.toLocaleString("en")} for all the worlds); Run runs up to ${RUN_LIMIT.toLocaleString("en")} a world.`,
      "note",
      null,
      true,
    );
  }
  showTrace(trace);
  return true;
}

export function showTrace(trace, index = 0) {
  page.trace = trace;
  page.shown = true;
  const select = $("run-select");
  select.replaceChildren(
    ...trace.runs.map((r, i) => {
      const option = document.createElement("option");
      option.value = String(i);
      option.textContent = `${r.number} (${r.count.toLocaleString("en")}${r.partial ? "+" : ""} steps)`;
      return option;
    }),
  );
  showEnds(trace);
  chooseRun(index);
}

/** Every world's end, drawn small beside what its run printed, once the
 * trace has it: a click shows that end in the strip. */

/** Puts away all that a run, a trace or the exercise's check showed: it is
 * of a program, name or worlds no longer there. */
export function forgetRun() {
  dropTrace();
  if (!page.shown) return;
  page.shown = false;
  $("step-label").textContent = "changed: not run yet";
  $("announce").textContent = "";
  $("where").replaceChildren();
  $("strip").replaceChildren();
  $("strip-box").setAttribute("role", "img");
  $("strip-box").setAttribute("aria-label", "The strip around the robot");
  const canvas = $("overview");
  canvas.getContext("2d").clearRect(0, 0, canvas.width, canvas.height);
  canvas.setAttribute("aria-valuetext", "no run shown");
  for (const id of ["fact-left", "fact-right", "fact-remembered"]) $(id).textContent = "–";
  $("stack").replaceChildren();
  $("outcome").className = "";
  $("outcome").textContent = "";
  showRunHint(null);
  $("output").textContent = "";
  $("ends").replaceChildren();
  $("ends-title").hidden = true;
  markRunLines(page.editor, []);
  const marked = page.failedWorld || page.verdicts;
  page.failedWorld = 0;
  page.inputError = "";
  page.verdicts = null;
  if (page.exercise) $("exercise-summary").textContent = "Run or check the program to see which worlds pass.";
  if ($("message").dataset.ofProgram) say("");
  if (marked) showWorlds();
}

export function dropTrace() {
  if (!page.trace) return;
  $("ends").replaceChildren();
  $("ends-title").hidden = true;
  if (page.whole) page.runner.stop(); // the rest of a run no longer wanted
  stopPlaying();
  page.trace = null;
  $("run-select").replaceChildren();
  $("step-slider").max = "0";
  $("step-label").textContent = "changed: not run yet";
  markRunLines(page.editor, []);
}
