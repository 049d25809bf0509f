// The proof on every small world: `dodar --prove=N` in the worker, the
// program run on one world of every order pattern of 1 to N cells, against
// the exercise's model when it has one. The answer is told in plain words
// from dodar's report, which shows beside it as printed.
import { formatWorlds } from "./worlds-text.js";
import { $, page } from "./page.js";
import { programName, programText } from "./program-panel.js";
import { makeTrace, setRunning } from "./runs.js";
import { stopPlaying } from "./watch.js";
import { cellsInWords, cellsOf, endInWords, kindsOf, readProof } from "./proof-words.js";
import { setWorldsText } from "./worlds-view.js";

/** The most cells the page proves on: 52608 kinds of world, a fraction of a
 * second for most programs; 7 cells make 598443. */
export const MOST_PROOF_CELLS = 6;

export function canProve() {
  return Boolean(page.engine && typeof page.engine.prove === "function");
}

/** Puts the proof's answer away, and stops a proof on its way: it is of
 * a program or an exercise no longer shown. */
export function clearProof() {
  page.proofs++;
  if (page.proving) page.runner.stop();
  const answer = $("prove-answer");
  answer.className = "";
  answer.replaceChildren();
  $("prove-output").textContent = "";
  $("prove-details").hidden = true;
  showProofAbout();
}

/** What Prove does, with the number of cells chosen. */
export function showProofAbout() {
  const cells = proofCells();
  const up = cells === null ? "1 to N cells" : `1 to ${cells} cell${cells === 1 ? "" : "s"}`;
  const model = page.exercise && page.exercise.model;
  $("prove-about").textContent =
    `Runs your program on every kind of world of ${up}: every way to order rocks, ` +
    `with any numbers. It tells whether your program always ${
      model ? "ends just as the exercise's model solution does" : "ends without an error"
    }, or shows the smallest world where it does not.`;
}

/** The number of cells chosen, or null when it is not one from 1 to 6. */
export function proofCells() {
  const text = $("prove-cells").value.trim();
  const cells = Number(text);
  return /^\d+$/.test(text) && cells >= 1 && cells <= MOST_PROOF_CELLS ? cells : null;
}

export function setProving(proving) {
  page.proving = proving;
  setRunning(proving);
  const button = $("prove-button");
  button.textContent = proving ? "Stop proving" : "Prove on every small world";
}

/** Shows the answer: `kind` its look, then each line of `parts` (a text, a
 * list of [term, description] pairs, or an element). */
export function showProofAnswer(kind, ...parts) {
  const answer = $("prove-answer");
  answer.className = kind;
  answer.replaceChildren(
    ...parts.map((part, i) => {
      if (part instanceof Node) return part;
      if (Array.isArray(part)) {
        const list = document.createElement("dl");
        for (const [term, text] of part) {
          const dt = document.createElement("dt");
          dt.textContent = term;
          const dd = document.createElement("dd");
          dd.textContent = text;
          list.append(dt, dd);
        }
        return list;
      }
      const p = document.createElement("p");
      if (i === 0) p.className = "verdict";
      p.textContent = part;
      return p;
    }),
  );
}

/** Proves the program on every world of 1 to N cells (Prove), or stops
 * the proof going on; the answer once it ends. */
export async function prove() {
  if (page.proving) {
    page.runner.stop();
    return null;
  }
  const cells = proofCells();
  if (cells === null) {
    showProofAnswer(
      "failed",
      `Choose how many cells the largest world has: a whole number from 1 to ${MOST_PROOF_CELLS}.`,
    );
    return null;
  }
  clearProof();
  const proof = page.proofs;
  const model = page.exercise && page.exercise.model;
  const program = programText(),
    name = programName();
  stopPlaying();
  setProving(true);
  showProofAnswer("", "Proving…");
  let result;
  try {
    result = await page.runner.prove(name, program, cells, model, (done) => {
      const proved = readProof(done.stdout);
      if (proof === page.proofs)
        showProofAnswer(
          "",
          `Proving… every world of 1 to ${cellsOf(done.cells)} is done (${kindsOf(proved.classes)}); ` +
            `now worlds of ${cellsOf(done.cells + 1)}.`,
        );
    });
  } catch (error) {
    result = { error };
  } finally {
    setProving(false);
  }
  // Put away meanwhile: the program or the exercise changed.
  if (proof !== page.proofs) return null;
  if (result.stopped) {
    showProofAnswer("", "Stopped: nothing was proved.");
    return result;
  }
  if (result.error) {
    showProofAnswer("failed", "The proof could not be made: " + result.error.message);
    return null;
  }
  $("prove-output").textContent = result.stdout + result.stderr;
  $("prove-details").hidden = false;
  showProofResult(readProof(result.stdout), cells, result, Boolean(model));
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

export function showProofResult(report, cells, result, withModel) {
  const open = () => {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "button";
    button.id = "prove-open-world";
    button.textContent = "Open this world";
    button.setAttribute("aria-describedby", "prove-world-note");
    const note = document.createElement("p");
    note.id = "prove-world-note";
    note.textContent = "It goes into the worlds box, ready to Step or Run through.";
    const box = document.createElement("div");
    box.className = "row";
    box.append(button, note);
    button.addEventListener("click", () => openProofWorld(report.world));
    return box;
  };
  const world = report.world ? [["The world", `${cellsOf(report.world.length)}: ${cellsInWords(report.world)}`]] : [];
  const size = report.world ? cellsOf(report.world.length) : "";
  if (report.verdict === "proved") {
    const lines = [
      `Proved: your program ${withModel ? "ends just like the model solution" : "ends well, without an error,"} ` +
        `on every world of 1 to ${cellsOf(cells)} (${kindsOf(report.classes)}).`,
    ];
    if (report.idle)
      lines.push(`${report.idle[0].toUpperCase()}${report.idle.slice(1)} never ran on any of these worlds.`);
    showProofAnswer("proved", ...lines);
  } else if (report.verdict === "differs") {
    showProofAnswer(
      "disproved",
      `Not proved: on a world of ${size} your program ends differently from the model solution. ` +
        "This is the smallest such world:",
      [...world, ["The model", endInWords(report.model)], ["Your program", endInWords(report.program)]],
      open(),
    );
  } else if (report.verdict === "fails") {
    showProofAnswer(
      "disproved",
      `Not proved: on a world of ${size} your program stops with an error. This is the smallest such world:`,
      [...world, ["Your program", endInWords(report.program)]],
      open(),
    );
  } else if (report.verdict === "unknown") {
    const who = report.modelUnknown ? "the model solution" : "your program";
    showProofAnswer(
      "unknown",
      `Not known: on a world of ${size} ${who} made 100,000,000 calls without ending, the most ` +
        "a proof lets a run make. It may never end, or it may just need more calls: the proof cannot tell, so nothing is proved.",
      [
        ...world,
        ...(report.model ? [["The model", endInWords(report.model)]] : []),
        ["Your program", endInWords(report.program)],
      ],
      open(),
    );
  } else if (/: does not compile\n/.test(result.stdout)) {
    showProofAnswer("failed", "Not proved: your program has problems to mend first. The list under it says which.");
  } else {
    showProofAnswer("failed", `The proof could not be made: ${(result.stderr || result.stdout).trim()}`);
  }
}

/** The world where a proof went wrong, as the worlds to run, ready to step
 * through: the strip shows it before the first step. */
export async function openProofWorld(cells) {
  setWorldsText(formatWorlds([cells]));
  if (page.runner.running) page.runner.stop();
  if (!(await makeTrace())) return;
  $("step").focus();
}
