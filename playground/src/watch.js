// The run watched: the step shown with the line it ran, the robot, its
// grippers and the waiting states, Step, Step back, To breakpoint, To the
// end and Play.
import { breakpointLines, markRunLines } from "./editor.js";
import { frameAt, stackOf } from "./trace.js";
import { describeStep, lastOrFailed, moveTo, nextBreakpoint, startOf, stepFrom, stepsDue } from "./steps.js";
import { cellsShown, drawOverview, drawStrip } from "./draw.js";
import { $, page, say } from "./page.js";
import { makeTrace, setRunning, showRunHint } from "./runs.js";
import { errorSentence, stepLabel, worldSaid } from "./outcome.js";
import { robotSentence, stepSentence } from "./narration.js";

/** The end of the run shown (To the end), or of the first, made first. */
export async function toEnd() {
  if (!page.trace && !(await makeTrace())) return;
  stopPlaying();
  goTo(page.trace.runs[page.runIndex].count);
}

export function chooseRun(index) {
  const run = page.trace.runs[index];
  Object.assign(page, startOf(page.trace, index));
  page.step = -1;
  $("run-select").value = String(index);
  $("step-slider").max = String(run.count);
  // Room for the longest label of the run, so that nothing moves as it counts.
  $("step-label").style.minWidth =
    `min(${`step ${run.count.toLocaleString("en")} of ${run.count.toLocaleString("en")}, the end`.length}ch, 100%)`;
  page.first = -1;
  goTo(0);
}

/** Shows step `s` of the run shown (0: before any). */
export function goTo(s) {
  if (!page.trace) return;
  moveTo(page.trace, page, s);
  render();
}

/** Shows `to` ({runIndex, step}), of the run shown or another. */
function show(to) {
  if (to.runIndex !== page.runIndex) chooseRun(to.runIndex);
  goTo(to.step);
}

export async function step(delta) {
  if (!page.trace) {
    if (page.runner.running) return;
    if (!(await makeTrace())) return;
    if (delta < 0) {
      const back = lastOrFailed(page.trace);
      show({ runIndex: back, step: page.trace.runs[back].count });
      return;
    }
  }
  show(stepFrom(page.trace, page, delta));
}

export async function toBreakpoint() {
  if (!page.trace && !(await makeTrace())) return;
  const lines = breakpointLines(page.editor);
  if (!lines.size) {
    say("No breakpoint: click left of a line's number, or press F9 on the line, to set one.", "note");
    return;
  }
  const at = nextBreakpoint(page.trace, page, lines);
  if (at) show(at);
  else say("No later step runs a line with a breakpoint.", "note");
}

export function render() {
  const t = page.trace,
    run = t.runs[page.runIndex],
    s = page.step;
  // Every size first, before anything changes, so that no change forces a
  // layout in the middle of a frame.
  const canvas = $("overview");
  const sizes = { shown: cellsShown(), width: canvas.clientWidth, height: canvas.clientHeight };
  const last = run.first + s - 1;
  const failedHere = run.error && s === run.count && s > 0;
  $("step-slider").value = String(s);
  $("step-label").textContent = stepLabel(run, s);
  const where = $("where");
  where.replaceChildren();
  const tag = (kind, text) => {
    const span = document.createElement("span");
    span.className = "tag " + kind;
    span.textContent = text;
    return span;
  };
  const marks = [];
  if (s > 0) {
    const line = t.line[last];
    if (failedHere) {
      const stopped = run.error.kind === "EndlessLoop" || run.error.kind === "CallLimit";
      where.append(
        tag(stopped ? "stopped" : "error", stopped ? "stopped at" : "failed"),
        ` line ${line}: ${t.names[t.op[last]]}. ${run.error.message}`,
      );
      marks.push({ line, kind: stopped ? "stopped" : "error" });
    } else {
      where.append(tag("now", "just ran"), ` line ${line}: ${describeStep(t, last)}. `);
      marks.push({ line, kind: "now" });
    }
  }
  if (s < run.count) {
    const next = run.first + s;
    where.append(tag("next", "runs next"), ` line ${t.line[next]}: ${t.names[t.op[next]]}.`);
    marks.push({ line: t.line[next], kind: "next" });
  } else if (run.partial) {
    where.append(
      run.partial === "stopped"
        ? " The run was stopped after this step."
        : " The steps after this one are on their way.",
    );
  } else if (!run.error && s === run.count) {
    where.append(`The run of world ${run.number} ended: ${run.end ? worldSaid(run.end) : "an empty world"}`);
  }
  if (run.error && run.error.line && !failedHere && s === run.count)
    marks.push({ line: run.error.line, kind: "error" });
  if (failedHere && run.repeats) {
    const button = document.createElement("button");
    button.className = "button";
    button.type = "button";
    button.textContent = `Show it before step ${run.repeats}`;
    button.addEventListener("click", () => goTo(run.repeats - 1));
    where.append(
      ` Before this step the robot, the grippers, the strip and the waiting states are as they were before step ${run.repeats}, so it would repeat steps ${run.repeats} to ${s - 1} for ever. `,
      button,
    );
  }
  // Playing fast, the program's marks follow ten times a second: the
  // editor's update is the dearest part of a frame.
  const now = performance.now();
  if (!page.playing || Number($("speed").value) <= 20 || now - page.marked > 100) {
    markRunLines(page.editor, marks);
    page.marked = now;
  }

  const pos = s > 0 ? t.pos[last] : 0;
  const left = s > 0 ? t.left[last] : 0,
    right = s > 0 ? t.right[last] : 0;
  const remembered = s > 0 ? t.remembered[last] : -1;
  $("fact-left").textContent = left ? String(left) : "empty";
  $("fact-right").textContent = right ? String(right) : "empty";
  $("fact-remembered").textContent = remembered < 0 ? "nothing" : remembered ? "true" : "false";
  drawStrip(run, pos, left, right, failedHere, sizes);
  drawOverview(run, pos, sizes);

  // The states: main first, each waiting at the line of its call; at the
  // end of a run, every state has returned.
  const frame = s > 0 ? t.frame[last] : run.rootFrame;
  const ended = s === run.count && run.end !== null;
  const stack = ended ? [] : stackOf(t, frame);
  const items = stack.map((f, i) => {
    const li = document.createElement("li");
    const below = stack[i + 1];
    li.textContent = below
      ? `${f.state}: waits at line ${below.calledAt} for ${below.state}`
      : `${f.state}: running${s > 0 && !t.isState[t.op[last]] ? `, line ${t.line[last]}` : ""}`;
    return li;
  });
  // States that returned with this step, the innermost first: those of
  // the step before that this step's state no longer waits in, and at the
  // end of the run, this step's own and those it waited in.
  const spokenReturns = [];
  if (s > 0 || ended) {
    const returned = (from, kept) => {
      for (let f = from; f >= 0 && !kept.has(frameAt(t, f)); f = frameAt(t, f).parent) {
        const li = document.createElement("li");
        li.className = "returned";
        const value = frameAt(t, f).returns;
        li.textContent = `${frameAt(t, f).state}: returned${value === null ? "" : " " + value}`;
        items.push(li);
        spokenReturns.push({ state: frameAt(t, f).state, value });
      }
    };
    const before = s > 1 ? t.frame[last - 1] : run.rootFrame;
    if (s > 0) returned(before, new Set(stackOf(t, frame)));
    if (ended) returned(frame, new Set());
  }
  $("stack").replaceChildren(...items);
  announceStep(narrate(run, s, last, { pos, left, right, failedHere, returned: spokenReturns }));
  const outcome = $("outcome");
  showRunHint(s === run.count && run.error ? t.hint : null);
  if (t.summary && s === run.count) {
    outcome.className = t.summary.kind;
    outcome.textContent = t.summary.text;
  } else if (t.summary) {
    // Before the end, Run's words would contradict the step shown.
    outcome.className = "";
    outcome.textContent = page.playing ? `The robot is on its way in world ${run.number}.` : "";
  } else if (s === run.count && run.error) {
    outcome.className = "error";
    outcome.textContent = errorSentence(run.error, s > 0 ? t.line[last] : 0);
  } else if (s === run.count && run.end !== null) {
    outcome.className = "ok";
    outcome.textContent = `The robot finished world ${run.number}.`;
  } else if (run.partial === "stopped") {
    outcome.className = "";
    outcome.textContent = `Stopped: the page has the first ${run.count.toLocaleString("en")} steps of this run, not the rest.`;
  } else if (!page.whole) {
    outcome.className = "";
    outcome.textContent = "";
  }
}

/** The step shown as one sentence (narration.js), with the run's end. */
function narrate(run, s, last, { pos, left, right, failedHere, returned }) {
  const t = page.trace;
  if (s === 0) return `Before the first step of world ${run.number}. ${robotSentence(pos, left, right)}`;
  const words = [
    stepSentence({
      number: s,
      line: t.line[last],
      name: t.names[t.op[last]],
      isState: Boolean(t.isState[t.op[last]]),
      result: t.result[last],
      pos,
      left,
      right,
      returned,
    }),
  ];
  if (failedHere) words.push(errorSentence(run.error, t.line[last]));
  else if (s === run.count && run.end !== null) words.push(`That was the last step of world ${run.number}.`);
  return words.join(" ");
}

/** Says the step shown to a screen reader: a step or a slider's drag once
 * the steps stop changing; while playing, the step shown every two
 * seconds, which a screen reader has time to say. */
export let announceTimer = 0;
let lastSaid = 0;
export function announceStep(sentence) {
  clearTimeout(announceTimer);
  if (page.playing) {
    if (performance.now() - lastSaid < 2000) return;
    lastSaid = performance.now();
    $("announce").textContent = sentence;
    return;
  }
  announceTimer = setTimeout(() => {
    if (!page.trace || page.playing) return;
    $("announce").textContent = sentence;
  }, 150);
}

/** How wide a cell is with its gap in px, and without in rem: measured
 * once for each size of the window and of the text. */

export function stopPlaying() {
  const was = page.playing;
  page.playing = false;
  if (page.playingRun) {
    // Run's playing is over: Run and the keys that run are on again.
    page.playingRun = false;
    $("skip").hidden = true;
    if (!page.runner.running) setRunning(false);
  }
  if (was && page.trace) render(); // the program's marks, which playing fast left behind
  $("play").setAttribute("aria-pressed", "false");
  $("play").textContent = "Play";
}

/** After Run, the robot played through the run shown from its start, with
 * Run kept pressed and Skip to the end shown until it ends. */
export function playRun() {
  goTo(0);
  play().then(() => {
    if (!page.playing) return;
    page.playingRun = true;
    $("skip").hidden = false;
    setRunning(true);
  });
}

export async function play() {
  if (page.playing) {
    stopPlaying();
    return;
  }
  if (!page.trace && !(await makeTrace())) return;
  // At the end of a run, Play plays it again from its start.
  const shown = page.trace.runs[page.runIndex];
  if (page.step >= shown.count && !shown.partial) goTo(0);
  page.playing = true;
  $("play").setAttribute("aria-pressed", "true");
  $("play").textContent = "Pause";
  render();
  let last = performance.now(),
    owed = 0;
  const frame = (now) => {
    if (!page.playing || !page.trace) return;
    const due = stepsDue(owed, now - last, Number($("speed").value));
    owed = due.owed;
    last = now;
    const run = page.trace.runs[page.runIndex];
    if (due.steps > 0) goTo(page.step + due.steps);
    if (page.step >= run.count) {
      stopPlaying();
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}
