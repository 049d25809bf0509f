// The playground page: the program's editor with the checker's reports as
// you type, the worlds, runs in a worker, the steps of a run, share links,
// and window.playground for pages that embed this one and for the tests.
import { createEditor, showDiagnostics, positionOf, fixOf, applyFix, markRunLines, breakpointLines } from "./editor.js";
import { parseWorlds, formatWorlds } from "./worlds.js";
import { stackOf, stateBefore, NO_CELL } from "./trace.js";
import { Runner } from "./runner.js";

/** Calls a run may make: Run without the trace, and a run kept to watch. */
const RUN_LIMIT = 1_000_000_000;
const WATCH_LIMIT = 2_000_000;
/** The longest link and file the page takes. */
const LINK_LIMIT = 4_000_000;
const FILE_LIMIT = 256 * 1024 * 1024;
// The reports listed under the editor; the program marks every one. A list
// of thousands would be read by no one and would make every frame slow.
const LISTED_REPORTS = 100;
const STORE = "dodar-playground:";
/** Worlds shown cell by cell, and their cells shown each. */
const MOST_WORLDS_SHOWN = 50;
const EXAMPLE = `// Carry the rock in cell 0 one cell to the right.
state main {
    call pick_up_left;
    call move_right;
    call put_down_left;
    return true;
}
`;
const EXAMPLE_WORLDS = "2\n3  7 0 5\n1  9\n";

const $ = (id) => document.getElementById(id);
const engineText = $("dodar-engine").textContent;
const workerText = $("playground-worker").textContent;

const page = {
  engine: null,
  editor: null,
  runner: null,
  checked: null,          // the last check: {stderr, diagnostics, ...}
  checkedText: null,      // the program it checked
  worlds: [],             // parsed from the worlds' text, when it parses
  selected: null,         // {world, cell} being edited
  failedWorld: 0,         // the world an input error names
  trace: null,            // the parsed trace shown, or null
  runIndex: 0,
  step: 0,
  world: null,            // the strip at page.at
  at: 0,
  first: 0,               // the strip's first cell shown
  playing: false,
  whole: null,            // the whole run on its way, while its first steps show
  marked: 0,              // when the program's lines were last marked
  lastRun: null,          // {status, stdout, stderr} of the last Run
  proving: false,         // a proof on every small world is on its way
  proofs: 0,              // proofs started or put away: an answer of an earlier one is not shown
};

// ---- Messages --------------------------------------------------------------

/** A message over the page; `ofProgram` when it is about the program or
 * the worlds as they are, which a change to them puts away. */
function say(text, kind = "error", action = null, ofProgram = false) {
  const box = $("message");
  box.className = kind;
  box.dataset.ofProgram = ofProgram ? "true" : "";
  box.replaceChildren(document.createTextNode(text));
  if (action) {
    const button = document.createElement("button");
    button.className = "button";
    button.type = "button";
    button.textContent = action.label;
    button.style.marginLeft = "0.6rem";
    button.addEventListener("click", () => { action.run(); say(""); });
    box.append(button);
  }
}

let storageFull = false;
function store(key, value) {
  try {
    localStorage.setItem(STORE + key, value);
  } catch {
    // Storage off or full: the page goes on, and says once that a reload
    // would lose what it could not keep.
    if (!storageFull) say("The browser keeps no more for this page: what you change now is lost on a reload. " +
      "Save the program and worlds in files, or copy the share link.", "note");
    storageFull = true;
  }
}
function stored(key) {
  try { return localStorage.getItem(STORE + key); } catch { return null; }
}

// ---- The program -------------------------------------------------------------

function programName() {
  return $("name").value.trim() || "program.kog";
}
function programText() {
  return page.editor.state.doc.toString();
}

// A check follows each change at once while checks are quick. Once one
// takes long (a program of thousands of lines), the next waits until the
// typing pauses, so that each key shows at once and a word typed costs one
// check, not one a letter.
let checkTimer = 0;
let lastCheckMs = 0;
function programChanged() {
  forgetRun();
  if (page.engine) clearProof();
  if (lastCheckMs < 50) {
    if (!checkTimer) checkTimer = setTimeout(() => { checkTimer = 0; check(); }, 0);
  } else {
    clearTimeout(checkTimer);
    checkTimer = setTimeout(() => { checkTimer = 0; check(); }, Math.min(1000, 2 * lastCheckMs));
  }
  saveSoon();
}

function check() {
  if (!page.engine) return;   // it checks the program once it is ready
  const text = programText();
  const name = programName();
  const started = performance.now();
  const result = page.engine.check(name, text);
  page.checked = result;
  page.checkedText = text;
  showDiagnostics(page.editor, result.diagnostics);
  const list = $("diagnostics");
  const stderr = result.stderr;
  // Each report as the text dodar prints for it: from its first line to
  // the next report's.
  const listed = result.diagnostics.slice(0, LISTED_REPORTS);
  const starts = [];
  let from = 0;
  for (const d of listed) {
    const head = stderr.indexOf(`:${d.line}:${d.column}: `, from);
    const at = head < 0 ? from : stderr.lastIndexOf("\n", head) + 1;
    starts.push(at);
    from = head < 0 ? from : head + 1;
  }
  // The last listed report ends where the first one left out starts.
  const first = result.diagnostics[listed.length];
  const firstLeftOut = first ? stderr.indexOf(`:${first.line}:${first.column}: `, from) : -1;
  const reportsEnd = firstLeftOut < 0 ? stderr.length : stderr.lastIndexOf("\n", firstLeftOut) + 1;
  const items = listed.map((d, i) => {
    const li = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "report";
    button.textContent = stderr.slice(starts[i], i + 1 < starts.length ? starts[i + 1] : reportsEnd);
    button.addEventListener("click", () => {
      const pos = positionOf(page.editor.state.doc, d.line, d.column);
      page.editor.dispatch({ selection: { anchor: pos }, scrollIntoView: true });
      page.editor.focus();
    });
    li.append(button);
    if (d.hint) li.append(hintOf(d.hint, i, button));
    return li;
  });
  const more = result.diagnostics.length - listed.length;
  if (more > 0) {
    const li = document.createElement("li");
    li.className = "more-reports";
    li.textContent = `…and ${more.toLocaleString("en")} more problem${more === 1 ? "" : "s"}, ` +
      "marked in the program. Mend the first ones and the others often go too.";
    items.push(li);
  }
  if (!result.diagnostics.length && stderr) {
    // A report with no position (a file too large): shown as it is.
    const li = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = "report";
    button.textContent = stderr;
    li.append(button);
    items.push(li);
  }
  list.replaceChildren(...items);
  const status = $("check-status");
  status.className = result.status === 0 ? "ok" : "";
  status.textContent = result.status === 0 ? "No problems: the program is ready to run."
    : `${result.diagnostics.length || 1} problem${result.diagnostics.length === 1 ? "" : "s"}:`;
  lastCheckMs = performance.now() - started;
}

/** A report's hint under it: "Hint:" and its text, read out with the
 * report, and where one edit fixes the mistake, a button that makes it. */
function hintOf(hint, index, report) {
  const box = document.createElement("div");
  box.className = "hint";
  const words = document.createElement("p");
  words.id = `hint-${index}`;
  const label = document.createElement("strong");
  label.textContent = "Hint: ";
  const text = document.createElement("span");
  text.className = "hint-text";
  text.append(...codeMarked(hint.text));
  words.append(label, text);
  box.append(words);
  report.setAttribute("aria-describedby", words.id);
  if (hint.replacement !== null && hint.replacement !== undefined) {
    const apply = document.createElement("button");
    apply.type = "button";
    apply.className = "button";
    apply.textContent = "Apply";
    const fix = fixOf(page.editor.state.doc, hint);
    const removed = page.editor.state.doc.sliceString(fix.from, fix.to);
    apply.setAttribute("aria-label", hint.replacement.trim() ? `Apply the fix: ${hint.replacement.trim()}`
      : `Apply the fix: remove ${removed.trim() ? `“${removed.trim()}”` : "the space"}`);
    apply.addEventListener("click", () => {
      // The fix belongs to the program as it was checked: changed since,
      // the list is made again first.
      if (programText() !== page.checkedText) { check(); return; }
      applyFix(page.editor, fixOf(page.editor.state.doc, hint));
      check();
    });
    box.append(apply);
  }
  return box;
}

/** A hint's text as nodes: what stands between backticks, a name or a piece
 * of the program, in code. */
function codeMarked(text) {
  return text.split(/`([^`\n]+)`/).map((part, i) => {
    if (i % 2 === 0) return document.createTextNode(part);
    const code = document.createElement("code");
    code.textContent = part;
    return code;
  });
}

/** The hint of each report of the program, or null for a report without. */
function hints() {
  return page.engine.check(programName(), programText()).diagnostics.map((d) => (d.hint ? d.hint.text : null));
}

let saveTimer = 0;
function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, 200);
}
function save() {
  store("program", programText());
  store("name", $("name").value);
  store("worlds", $("worlds-text").value);
}
addEventListener("pagehide", save);

function setProgram(text, name) {
  page.editor.dispatch({ changes: { from: 0, to: page.editor.state.doc.length, insert: String(text) } });
  $("name").value = name === undefined ? "program.kog" : String(name);
  // The check the change asked for is this one: made again a moment later,
  // it would replace the list (and a button one has just found in it).
  clearTimeout(checkTimer);
  checkTimer = 0;
  check();
  save();
}

// ---- The worlds ----------------------------------------------------------------

let worldsTimer = 0;
function worldsChanged() {
  forgetRun();
  // Large worlds' text is read again once typing pauses.
  clearTimeout(worldsTimer);
  if ($("worlds-text").value.length > 1_000_000) worldsTimer = setTimeout(showWorlds, 300);
  else showWorlds();
  saveSoon();
}

function setWorldsText(text) {
  $("worlds-text").value = text;
  worldsChanged();
}

/** A rock with its number as large as fits `width` by `height` rem, on
 * as many lines (up to three) as make it largest. */
function fittedRock(value, width, height = 2.1) {
  const rock = document.createElement("span");
  rock.className = "rock";
  const text = String(value);
  rock.title = text;
  const room = width - 0.4;   // the rock's padding
  let best = 1, size = 0;
  for (let lines = 1; lines <= 3 && lines <= text.length; lines++) {
    const fits = Math.min(0.95, room / (Math.ceil(text.length / lines) * 0.64), height / (lines * 1.1));
    if (fits > size + 0.01) { size = fits; best = lines; }
  }
  const per = Math.ceil(text.length / best);
  const parts = [];
  for (let k = 0; k < text.length; k += per) parts.push(text.slice(k, k + per));
  rock.textContent = parts.join("\n");
  if (best > 1) rock.classList.add("lines");
  rock.style.fontSize = size.toFixed(3) + "rem";
  return rock;
}

function showWorlds() {
  const parsed = parseWorlds($("worlds-text").value);
  $("worlds-problem").textContent = parsed.error ? parsed.error + " The cells below show the worlds before it." : "";
  page.worlds = parsed.worlds || [];
  const list = $("world-list");
  const items = page.worlds.slice(0, MOST_WORLDS_SHOWN).map((cells, w) => {
    const li = document.createElement("li");
    if (page.failedWorld === w + 1) li.className = "failed";
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = `World ${w + 1}: ${cells.length} cell${cells.length === 1 ? "" : "s"}`;
    li.append(title);
    if (page.failedWorld === w + 1 && page.inputError) {
      const problem = document.createElement("div");
      problem.className = "title";
      problem.textContent = page.inputError;
      li.append(problem);
    }
    const verdict = page.verdicts && page.verdicts[w];
    if (verdict) {
      const line = document.createElement("div");
      const ok = verdict.verdict === "passed";
      line.className = "verdict " + (ok ? "passed" : "failed");
      line.textContent = `${ok ? "✓" : "✗"} ${verdict.name}: ${verdict.verdict}${verdict.detail ? " — " + verdict.detail : ""}`;
      li.append(line);
    }
    const row = document.createElement("div");
    row.className = "cells";
    const shown = Math.min(cells.length, 200);
    for (let c = 0; c < shown; c++) {
      const button = document.createElement("button");
      button.type = "button";
      button.setAttribute("aria-label", `World ${w + 1}, cell ${c}: ${cells[c] ? "rock " + cells[c] : "empty"}`);
      if (cells[c]) button.append(fittedRock(cells[c], 3.1, 1.9));
      if (page.selected && page.selected.world === w && page.selected.cell === c) button.classList.add("selected");
      button.addEventListener("click", () => selectCell(w, c));
      row.append(button);
    }
    if (cells.length > shown) {
      const more = document.createElement("span");
      more.textContent = `and ${cells.length - shown} more cells (edit them in the text)`;
      row.append(more);
    }
    li.append(row);
    return li;
  });
  if (page.worlds.length > MOST_WORLDS_SHOWN) {
    const more = document.createElement("li");
    more.textContent = `and ${(page.worlds.length - MOST_WORLDS_SHOWN).toLocaleString("en")} more worlds (edit them in the text)`;
    items.push(more);
  }
  list.replaceChildren(...items);
  if (page.selected && !(page.worlds[page.selected.world] && page.selected.cell < page.worlds[page.selected.world].length)) {
    page.selected = null;
  }
  $("cell-edit").hidden = !page.selected;
}

function selectCell(w, c) {
  page.selected = { world: w, cell: c };
  showWorlds();
  $("cell-label").textContent = `World ${w + 1}, cell ${c}: rock`;
  $("cell-value").value = page.worlds[w][c] ? String(page.worlds[w][c]) : "";
  $("cell-value").focus();
  $("cell-value").select();
}

function editCells(change) {
  if (!page.selected) return;
  const worlds = page.worlds.map((w) => w.slice());
  const { world, cell } = page.selected;
  change(worlds[world], cell);
  $("worlds-text").value = formatWorlds(worlds);
  worldsChanged();
  if (page.selected) selectCell(page.selected.world, Math.min(page.selected.cell, Math.max(0, worlds[world].length - 1)));
}

$("worlds-text").addEventListener("input", worldsChanged);
$("cell-set").addEventListener("click", () => {
  const text = $("cell-value").value.trim();
  if (text !== "" && (!/^[-+]?\d+$/.test(text) || Math.abs(Number(text)) > 2147483647)) {
    say(`A rock is a whole number from -2147483647 to 2147483647, not "${text.slice(0, 20)}".`);
    return;
  }
  editCells((cells, c) => { cells[c] = text === "" ? 0 : Number(text); });
});
$("cell-value").addEventListener("keydown", (event) => { if (event.key === "Enter") $("cell-set").click(); });
$("cell-clear").addEventListener("click", () => editCells((cells, c) => { cells[c] = 0; }));
$("cell-add").addEventListener("click", () => editCells((cells, c) => { cells.splice(c + 1, 0, 0); }));
$("cell-remove").addEventListener("click", () => editCells((cells, c) => { cells.splice(c, 1); }));
$("add-world").addEventListener("click", () => {
  const parsed = parseWorlds($("worlds-text").value);
  if (parsed.error) { say("The worlds' text must be right before a world can be added: " + parsed.error); return; }
  $("worlds-text").value = formatWorlds([...parsed.worlds, [0, 0, 0]]);
  worldsChanged();
});

/** An input error of the last run, shown at its world. */
function markInputError(stderr) {
  const m = /^Input error: .*?world (\d+).*$/m.exec(stderr);
  page.failedWorld = m ? Number(m[1]) : 0;
  page.inputError = m ? m[0] : "";
  showWorlds();
}

// ---- Exercises ---------------------------------------------------------------------
// A cases file (what `dodar --test` reads) opened in the page: its worlds
// become the worlds to run, and after each run the engine checks the
// program on its cases, each verdict shown at its world. Shown only where
// the engine has test().

function canTest() {
  return Boolean(page.engine && typeof page.engine.test === "function");
}

/** The worlds of a cases file's `world:` lines, as the simulator's input. */
function casesWorlds(text) {
  const worlds = [];
  for (const line of text.split(/\r?\n/)) {
    const m = /^\s*world\s*:(.*)$/.exec(line);
    if (m) worlds.push(m[1].trim().replace(/\s+/g, " "));
  }
  return `${worlds.length}\n${worlds.join("\n")}\n`;
}

/** Opens the cases file `text` as an exercise; `options.model` ({name,
 * text}), a model solution, is what Prove compares the program with. */
function openExercise(text, name, options = {}) {
  if (!canTest()) {
    say(`${name} is a cases file, which this page's engine cannot check.`);
    return;
  }
  const model = options.model ? { name: String(options.model.name || "model.kog"), text: String(options.model.text) } : null;
  page.exercise = { text, name, model };
  page.verdicts = null;
  showExercise();
  $("exercise-summary").textContent = "Run or check the program to see which worlds pass.";
  setWorldsText(casesWorlds(text));
  store("exercise", JSON.stringify(page.exercise));
}

/** The panel of the exercise opened (page.exercise), with no proof shown. */
function showExercise() {
  $("exercise").hidden = false;
  $("exercise-title").textContent = `Exercise: ${page.exercise.name}`;
  $("prove").hidden = !canProve();
  clearProof();
}

function closeExercise() {
  clearProof();
  page.exercise = null;
  page.verdicts = null;
  $("exercise").hidden = true;
  store("exercise", "");
  showWorlds();
}

async function checkExercise() {
  if (!page.exercise) return null;
  page.shown = true;
  $("exercise-summary").textContent = "Checking…";
  const text = programText(), name = programName(), exercise = page.exercise;
  let result;
  try {
    result = await page.runner.test(exercise.name, exercise.text, name, text, exercise.model || null);
  } catch (error) {
    $("exercise-summary").textContent = "The cases could not be checked: " + error.message;
    return null;
  }
  if (result.stopped) { $("exercise-summary").textContent = "Stopped."; return result; }
  if (programText() !== text || programName() !== name || page.exercise !== exercise) {
    if (page.exercise) $("exercise-summary").textContent = "Run or check the program to see which worlds pass.";
    return null;
  }
  if (!result.report) {
    page.verdicts = null;
    $("exercise-summary").textContent = result.stderr.trim() || "The cases file cannot be read.";
    showWorlds();
    return result;
  }
  const program = result.report.programs[0];
  page.verdicts = program.cases;
  const passed = program.cases.filter((c) => c.verdict === "passed").length;
  $("exercise-summary").textContent = program.compile_errors ? "The program does not compile: its problems are listed under it."
    : `${passed} of ${program.cases.length} worlds pass.`;
  showWorlds();
  return result;
}

// ---- Proofs on every small world ---------------------------------------------------
// `dodar --prove=N` in the worker: the program run on one world of every
// order pattern of 1 to N cells, against the exercise's model when it has
// one. The answer is told in plain words from dodar's report, which shows
// beside it as printed.

/** The most cells the page proves on: 52608 kinds of world, a fraction of a
 * second for most programs; 7 cells make 598443. */
const MOST_PROOF_CELLS = 6;

function canProve() {
  return Boolean(page.engine && typeof page.engine.prove === "function");
}

/** What dodar's report of a proof says, read from its lines: {verdict}
 * ("proved", "differs", "fails", "unknown" or "other"), and after the
 * first line, its parts: `classes` of a proof; `world` (the cells), `model`
 * and `program` (how each run ended) where it went wrong; `idle`, the lines
 * no world ran, as printed. */
function readProof(report) {
  const [first = "", ...rest] = report.split("\n");
  const part = (name) => {
    const line = rest.find((l) => l.startsWith(`  ${name}: `));
    return line === undefined ? null : line.slice(name.length + 4).trim();
  };
  const verdicts = [["proved", / (equal to the model|ends without a run-time error) on every world of /],
    ["differs", / differs from the model on a world of /], ["fails", / fails on a world of /], ["unknown", / unknown: /]];
  const [verdict] = verdicts.find(([, pattern]) => pattern.test(first)) || ["other"];
  const world = part("world");
  const classes = / \((\d+) class(es)?, /.exec(first);
  const idle = part("never run on these worlds");
  return {
    verdict,
    modelUnknown: / unknown: the model's run /.test(first),
    classes: classes ? Number(classes[1]) : 0,
    world: world === null ? null : world.split(/\s+/).slice(1).map(Number),
    model: part("model"),
    program: part("program"),
    idle,
  };
}

/** A world's cells in words: "rock 3, empty, rock -1". */
function cellsInWords(cells) {
  return cells.map((c) => (c ? `rock ${c}` : "empty")).join(", ");
}

/** How a run ended, as the report says it ("final: - 1", "Error on line
 * 5: ..."), in words. */
function endInWords(end) {
  const limit = /^Error on line (\d+): The run was stopped after (\d+) calls?/.exec(end);
  if (limit) return `was stopped on line ${limit[1]} after ${Number(limit[2]).toLocaleString("en")} calls, without an end`;
  const error = /^Error on line (\d+): (.*)$/.exec(end);
  if (error) return `stops with an error on line ${error[1]}: ${error[2]}`;
  const final = /^final(?: from (-?\d+))?: (.*)$/.exec(end);
  if (!final) return end;
  const cells = final[2].split(" ").map((c) => (c === "-" ? "empty" : `rock ${c}`)).join(", ");
  return `the strip ends as: ${cells}${final[1] ? ` (from cell ${final[1]})` : ""}`;
}

/** Puts the proof's answer away, and stops a proof on its way: it is of
 * a program or an exercise no longer shown. */
function clearProof() {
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
function showProofAbout() {
  const cells = proofCells();
  const up = cells === null ? "1 to N cells" : `1 to ${cells} cell${cells === 1 ? "" : "s"}`;
  const model = page.exercise && page.exercise.model;
  $("prove-about").textContent = `Runs your program on every kind of world of ${up}: every way to order rocks, ` +
    `with any numbers. It tells whether your program always ${model ? "ends just as the exercise's model solution does"
      : "ends without an error"}, or shows the smallest world where it does not.`;
}

/** The number of cells chosen, or null when it is not one from 1 to 6. */
function proofCells() {
  const text = $("prove-cells").value.trim();
  const cells = Number(text);
  return /^\d+$/.test(text) && cells >= 1 && cells <= MOST_PROOF_CELLS ? cells : null;
}

function setProving(proving) {
  page.proving = proving;
  setRunning(proving);
  const button = $("prove-button");
  button.textContent = proving ? "Stop proving" : "Prove on every small world";
}

/** Shows the answer: `kind` its look, then each line of `parts` (a text, a
 * list of [term, description] pairs, or an element). */
function showProofAnswer(kind, ...parts) {
  const answer = $("prove-answer");
  answer.className = kind;
  answer.replaceChildren(...parts.map((part, i) => {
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
  }));
}

const kindsOf = (n) => `${n.toLocaleString("en")} kind${n === 1 ? "" : "s"} of world`;
const cellsOf = (n) => `${n} cell${n === 1 ? "" : "s"}`;

/** Proves the program on every world of 1 to N cells (Prove), or stops
 * the proof going on; the answer once it ends. */
async function prove() {
  if (page.proving) { page.runner.stop(); return null; }
  const cells = proofCells();
  if (cells === null) {
    showProofAnswer("failed", `Choose how many cells the largest world has: a whole number from 1 to ${MOST_PROOF_CELLS}.`);
    return null;
  }
  clearProof();
  const proof = page.proofs;
  const model = page.exercise && page.exercise.model;
  const program = programText(), name = programName();
  stopPlaying();
  setProving(true);
  showProofAnswer("", "Proving…");
  let result;
  try {
    result = await page.runner.prove(name, program, cells, model, (done) => {
      const proved = readProof(done.stdout);
      if (proof === page.proofs) showProofAnswer("", `Proving… every world of 1 to ${cellsOf(done.cells)} is done (${kindsOf(proved.classes)}); ` +
        `now worlds of ${cellsOf(done.cells + 1)}.`);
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

function showProofResult(report, cells, result, withModel) {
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
    const lines = [`Proved: your program ${withModel ? "ends just like the model solution" : "ends well, without an error,"} ` +
      `on every world of 1 to ${cellsOf(cells)} (${kindsOf(report.classes)}).`];
    if (report.idle) lines.push(`${report.idle[0].toUpperCase()}${report.idle.slice(1)} never ran on any of these worlds.`);
    showProofAnswer("proved", ...lines);
  } else if (report.verdict === "differs") {
    showProofAnswer("disproved", `Not proved: on a world of ${size} your program ends differently from the model solution. ` +
      "This is the smallest such world:",
    [...world, ["The model", endInWords(report.model)], ["Your program", endInWords(report.program)]], open());
  } else if (report.verdict === "fails") {
    showProofAnswer("disproved", `Not proved: on a world of ${size} your program stops with an error. This is the smallest such world:`,
      [...world, ["Your program", endInWords(report.program)]], open());
  } else if (report.verdict === "unknown") {
    const who = report.modelUnknown ? "the model solution" : "your program";
    showProofAnswer("unknown", `Not known: on a world of ${size} ${who} made 100,000,000 calls without ending, the most ` +
      "a proof lets a run make. It may never end, or it may just need more calls: the proof cannot tell, so nothing is proved.",
    [...world, ...(report.model ? [["The model", endInWords(report.model)]] : []),
      ["Your program", endInWords(report.program)]], open());
  } else if (/: does not compile\n/.test(result.stdout)) {
    showProofAnswer("failed", "Not proved: your program has problems to mend first. The list under it says which.");
  } else {
    showProofAnswer("failed", `The proof could not be made: ${(result.stderr || result.stdout).trim()}`);
  }
}

/** The world where a proof went wrong, as the worlds to run, ready to step
 * through: the strip shows it before the first step. */
async function openProofWorld(cells) {
  setWorldsText(formatWorlds([cells]));
  if (page.runner.running) page.runner.stop();
  if (!(await makeTrace())) return;
  $("step").focus();
}

// ---- Runs ----------------------------------------------------------------------

function setRunning(running) {
  $("stop").disabled = !running;
  $("run").disabled = running;
}

/** The hint to a run's error under its outcome, or none for null. */
function showRunHint(hint) {
  const box = $("run-hint");
  if (!hint) { box.replaceChildren(); return; }
  if (box.dataset.text === hint && box.firstChild) return;
  const words = document.createElement("p");
  const label = document.createElement("strong");
  label.textContent = "Hint: ";
  words.append(label, ...codeMarked(hint));
  box.dataset.text = hint;
  box.replaceChildren(words);
}

async function run() {
  if (checkTimer) {
    // A check still waits for the typing to pause: the run needs it now.
    clearTimeout(checkTimer);
    checkTimer = 0;
    check();
  }
  if (page.checked && page.checked.status !== 0) {
    say("The program has problems; the list under it says which.", "error", null, true);
  }
  stopPlaying();
  dropTrace();
  page.shown = true;
  const program = programText(), worlds = $("worlds-text").value;
  setRunning(true);
  $("outcome").className = "";
  $("outcome").textContent = "Running…";
  showRunHint(null);
  // Run stays pressed until the run's end is shown, the exercise checked.
  const result = await page.runner.run(programName(), program, worlds, { maxCalls: RUN_LIMIT });
  if (result.stopped) {
    setRunning(false);
    $("outcome").textContent = "Stopped.";
    return result;
  }
  if (programText() !== program || $("worlds-text").value !== worlds) {
    setRunning(false);
    $("outcome").textContent = "The program or the worlds changed during the run: Run runs them again.";
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  }
  page.lastRun = result;
  $("output").textContent = result.stdout + result.stderr;
  const summary = runSummary(result);
  $("outcome").className = summary.kind;
  $("outcome").textContent = summary.text;
  showRunHint(result.hint);
  markInputError(result.stderr);
  const checked = page.exercise ? await checkExercise() : null;
  if (page.checked && page.checked.status === 0 && !(checked && checked.stopped)) await showRunEnds(program, worlds, summary);
  setRunning(false);
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

/** Run from its key, as a press of the button would, which is off while a
 * run goes on. */
function runByKey() {
  if (page.engine && !$("run").disabled) run();
}

/** A sentence for a student of how Run went: {kind, text}. */
/** A run-time error's message inside a sentence: "The robot stopped at
 * line 7: the ground already contains rocks." */
function stoppedAt(line, message) {
  const words = message.replace(/^Robot /, "the robot ");
  return `The robot stopped at line ${line}: ${words.charAt(0).toLowerCase()}${words.slice(1)}${/[.!?]$/.test(words) ? "" : "."}`;
}

function runSummary(result) {
  const error = /^Error on line (\d+): (.*)$/m.exec(result.stderr);
  const input = /^Input error: (.*)$/m.exec(result.stderr);
  const worlds = page.worlds.length;
  if (result.status === 0) {
    return { kind: "ok", text: worlds === 1 ? "The robot finished its world." : `The robot finished all ${worlds} worlds.` };
  }
  if (error) return { kind: "error", text: stoppedAt(error[1], error[2]) };
  if (input) return { kind: "error", text: `The worlds' text has a mistake: ${input[1]}.`.replace(/\.\.$/, ".") };
  if (page.checked && page.checked.status !== 0) {
    return { kind: "error", text: "The program has problems, so it did not run: the list under it says which." };
  }
  return { kind: "error", text: `The run ended with status ${result.status}: the output says why.` };
}

/** After Run, the same run again with the trace, to show where the robot
 * ended in every world: the strip, grippers and states at the end of the
 * world chosen, and each world's end beside its output. Run's own output
 * and outcome stay. */
async function showRunEnds(program, worlds, summary) {
  const limit = watchLimit();
  const chosen = page.runIndex;
  $("step-label").textContent = "reading the run's steps…";
  const result = await tracedRun(program, worlds, limit, null);
  if (!result || result.parseError || !result.parsed.runs.length) {
    // Unless a change put the run away meanwhile, and says so.
    if ($("step-label").textContent === "reading the run's steps…") {
      $("step-label").textContent = result && !result.stopped ? "no world ran" : "not shown: Step runs it again";
    }
    return;
  }
  const trace = result.parsed;
  trace.hint = result.hint || null;
  // Of several worlds, the one where the robot stopped.
  const failed = trace.runs.find((r) => r.error);
  trace.summary = failed && summary.kind === "error" && page.worlds.length > 1 && /^The robot stopped/.test(summary.text)
    ? { kind: summary.kind, text: `In world ${failed.number}, t${summary.text.slice(1)}` } : summary;
  if (trace.runs.some((r) => r.error && /stopped after \d+ calls?,/.test(r.error.message))) {
    say(`The strip shows the first ${limit.toLocaleString("en")} steps of a long world's run, not its end: ` +
      `watching keeps that many (of ${WATCH_LIMIT.toLocaleString("en")} for all the worlds).`, "note", null, true);
  }
  showTrace(trace, Math.min(chosen, trace.runs.length - 1));
  // With "Play each run", the run of the world chosen plays from its start
  // at the speed chosen (To the end skips it); else its end shows at once.
  if ($("animate").checked) play();
  else goTo(trace.runs[page.runIndex].count);
}

/** The end of the run shown (To the end), or of the first, made first. */
async function toEnd() {
  if (!page.trace && !(await makeTrace())) return;
  stopPlaying();
  goTo(page.trace.runs[page.runIndex].count);
}

/** Calls that each run watched may make: WATCH_LIMIT in all, so that the
 * steps of many worlds fit in memory, and never fewer than 100,000. */
function watchLimit() {
  return Math.max(100_000, Math.floor(WATCH_LIMIT / Math.max(1, page.worlds.length)));
}

/** Calls of a first short run, whose steps show while the whole run goes on. */
const PREVIEW_CALLS = 5000;

/** Runs the program with the trace on to watch it; false when stopped. A
 * first run of a few calls shows the first steps at once; when it was cut
 * short, the whole run follows in the worker and takes its place, at the
 * step shown then. */
async function makeTrace() {
  const limit = watchLimit();
  const program = programText(), worlds = $("worlds-text").value;
  const result = await tracedRun(program, worlds, Math.min(PREVIEW_CALLS, limit));
  if (!result) return false;
  const cut = result.parsed && result.parsed.runs.find((r) => r.error && /stopped after \d+ calls?,/.test(r.error.message));
  if (!cut || limit <= PREVIEW_CALLS) return finishTrace(result, limit);
  // The run cut short goes on: its steps so far show, without its end.
  cut.error = null;
  cut.partial = true;
  showTrace(result.parsed);
  page.whole = wholeTrace(program, worlds, limit, result.parsed);
  return true;
}

async function wholeTrace(program, worlds, limit, preview) {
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
async function tracedRun(program, worlds, maxCalls, doing = "Running with the trace…") {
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
    if (doing !== null) $("outcome").textContent = "The program or the worlds changed during the run: Step runs them again.";
    return null;
  }
  return result;
}

/** Shows the trace of a whole run; false when there is none to show. */
function finishTrace(result, limit) {
  if (result.parseError) { say(result.parseError); return false; }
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
    say(`Watching keeps the first ${limit.toLocaleString("en")} calls of each run (of ` +
      `${WATCH_LIMIT.toLocaleString("en")} for all the worlds); Run runs up to ${RUN_LIMIT.toLocaleString("en")} a world.`, "note", null, true);
  }
  showTrace(trace);
  return true;
}

function showTrace(trace, index = 0) {
  page.trace = trace;
  page.shown = true;
  const select = $("run-select");
  select.replaceChildren(...trace.runs.map((r, i) => {
    const option = document.createElement("option");
    option.value = String(i);
    option.textContent = `${r.number} (${r.count.toLocaleString("en")}${r.partial ? "+" : ""} steps)`;
    return option;
  }));
  showEnds(trace);
  chooseRun(index);
}

/** Every world's end, drawn small beside what its run printed, once the
 * trace has it: a click shows that end in the strip. */
function showEnds(trace) {
  const list = $("ends");
  const items = trace.summary ? trace.runs.slice(0, MOST_WORLDS_SHOWN).map((run, r) => {
    const li = document.createElement("li");
    const end = stateBefore(trace, run, run.count + 1);
    const last = run.first + run.count - 1;
    const pos = run.count ? trace.pos[last] : 0;
    const limited = run.error && /stopped after (\d+) calls?,/.exec(run.error.message);
    const cut = limited && Number(limited[1]) < RUN_LIMIT;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "button";
    button.textContent = `World ${run.number}`;
    button.addEventListener("click", () => { stopPlaying(); chooseRun(r); goTo(page.trace.runs[r].count); });
    const said = document.createElement("span");
    said.className = "said" + (run.error ? " failed" : "");
    said.textContent = cut ? `(after its first ${Number(limited[1]).toLocaleString("en")} steps; the output has its end)`
      : run.error ? `Error on line ${run.error.line}: ${run.error.message}` : run.end === "" ? "(an empty line: no rock left)" : run.end;
    const picture = document.createElement("div");
    picture.className = "mini";
    picture.setAttribute("role", "img");
    const from = Math.min(0, pos), to = Math.min(Math.max(run.size - 1, pos), from + 39);
    const cells = [];
    for (let c = from; c <= to; c++) {
      const cell = document.createElement("span");
      cell.className = "mini-cell" + (c === pos ? " robot-here" : "") + (c < 0 || c >= run.size ? " outside" : "");
      const v = end.world[c + run.offset];
      if (v) cell.textContent = String(v);
      cells.push(cell);
    }
    picture.append(...cells);
    const words = [];
    for (let c = from; c <= to; c++) if (end.world[c + run.offset]) words.push(`rock ${end.world[c + run.offset]} at cell ${c}`);
    picture.setAttribute("aria-label", `World ${run.number} at the end: ${words.length ? words.join(", ") : "no rock"}; ` +
      `the robot at cell ${pos}${run.error ? ", stopped by the error" : ""}`);
    li.append(button, said, picture);
    const held = [[end.left, "left"], [end.right, "right"]].filter(([v]) => v).map(([v, side]) => `${v} (${side})`);
    if (held.length) {
      const holds = document.createElement("span");
      holds.className = "holds";
      holds.textContent = `The robot holds ${held.join(" and ")}.`;
      li.append(holds);
    }
    return li;
  }) : [];
  list.replaceChildren(...items);
  $("ends-title").hidden = !items.length;
}


/** Puts away all that a run, a trace or the exercise's check showed: it is
 * of a program, name or worlds no longer there. */
function forgetRun() {
  dropTrace();
  if (!page.shown) return;
  page.shown = false;
  $("step-label").textContent = "changed: not run yet";
  $("announce").textContent = "";
  $("where").replaceChildren();
  $("strip").replaceChildren();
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

function dropTrace() {
  if (!page.trace) return;
  $("ends").replaceChildren();
  $("ends-title").hidden = true;
  if (page.whole) page.runner.stop();   // the rest of a run no longer wanted
  stopPlaying();
  page.trace = null;
  $("run-select").replaceChildren();
  $("step-slider").max = "0";
  $("step-label").textContent = "changed: not run yet";
  markRunLines(page.editor, []);
}

function chooseRun(index) {
  const run = page.trace.runs[index];
  page.runIndex = index;
  $("run-select").value = String(index);
  page.world = new Int32Array(run.size + 2 * run.offset);
  page.world.set(run.cells, run.offset);
  page.at = 0;
  page.step = -1;
  $("step-slider").max = String(run.count);
  // Room for the longest label of the run, so that nothing moves as it counts.
  $("step-label").style.minWidth = `min(${`step ${run.count.toLocaleString("en")} of ${run.count.toLocaleString("en")}, the end`.length}ch, 100%)`;
  page.first = -1;
  goTo(0);
}

/** The world of the shown run as it is after step s (0: before any). */
function worldAt(s) {
  const t = page.trace, run = t.runs[page.runIndex];
  while (page.at < s) {
    const k = run.first + page.at;
    if (t.cellAt[k] !== NO_CELL) page.world[t.cellAt[k] + run.offset] = t.cellAfter[k];
    page.at++;
  }
  while (page.at > s) {
    page.at--;
    const k = run.first + page.at;
    if (t.cellAt[k] !== NO_CELL) page.world[t.cellAt[k] + run.offset] = t.cellBefore[k];
  }
}

function goTo(s) {
  const t = page.trace;
  if (!t) return;
  const run = t.runs[page.runIndex];
  s = Math.max(0, Math.min(run.count, s));
  page.step = s;
  worldAt(s);
  render();
}

async function step(delta) {
  if (!page.trace) {
    if (page.runner.running) return;
    if (!(await makeTrace())) return;
    if (delta < 0) {
      // Back from the end: of the run that failed, or of the last.
      const runs = page.trace.runs;
      const failed = runs.findIndex((r) => r.error);
      chooseRun(failed >= 0 ? failed : runs.length - 1);
      goTo(page.trace.runs[page.runIndex].count);
      return;
    }
  }
  const run = page.trace.runs[page.runIndex];
  if (delta > 0 && page.step >= run.count && page.runIndex + 1 < page.trace.runs.length) {
    chooseRun(page.runIndex + 1);
    return;
  }
  if (delta < 0 && page.step === 0 && page.runIndex > 0) {
    chooseRun(page.runIndex - 1);
    goTo(page.trace.runs[page.runIndex].count);
    return;
  }
  goTo(page.step + delta);
}

async function toBreakpoint() {
  if (!page.trace && !(await makeTrace())) return;
  const lines = breakpointLines(page.editor);
  if (!lines.size) { say("No breakpoint: click left of a line's number, or press F9 on the line, to set one.", "note"); return; }
  const t = page.trace;
  for (let r = page.runIndex; r < t.runs.length; r++) {
    const run = t.runs[r];
    for (let s = r === page.runIndex ? page.step + 1 : 1; s <= run.count; s++) {
      if (lines.has(t.line[run.first + s - 1])) {
        if (r !== page.runIndex) chooseRun(r);
        goTo(s);
        return;
      }
    }
  }
  say("No later step runs a line with a breakpoint.", "note");
}

// ---- What a step shows -------------------------------------------------------------

function describeStep(t, k) {
  const name = t.names[t.op[k]];
  if (t.isState[t.op[k]]) return `call ${name}`;
  const result = t.result[k] < 0 ? "" : t.result[k] ? ", true" : ", false";
  return `${name}${result}`;
}

function render() {
  const t = page.trace, run = t.runs[page.runIndex], s = page.step;
  // Every size first, before anything changes, so that no change forces a
  // layout in the middle of a frame.
  const canvas = $("overview");
  const sizes = { shown: cellsShown(), width: canvas.clientWidth, height: canvas.clientHeight };
  const last = run.first + s - 1;
  const failedHere = run.error && s === run.count && s > 0;
  $("step-slider").value = String(s);
  const atEnd = s === run.count && !run.partial && (run.end !== null || run.error);
  $("step-label").textContent = `step ${s.toLocaleString("en")} of ${run.count.toLocaleString("en")}${run.partial ? "+" : ""}` +
    (atEnd ? ", the end" : "");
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
      where.append(tag("error", "failed"), ` line ${line}: ${t.names[t.op[last]]}. ${run.error.message}`);
      marks.push({ line, kind: "error" });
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
    where.append(run.partial === "stopped" ? " The run was stopped after this step." : " The steps after this one are on their way.");
  } else if (!run.error && s === run.count) {
    where.append(`The run of world ${run.number} ended: ${run.end || "an empty world"}`);
  }
  if (run.error && run.error.line && !failedHere && s === run.count) marks.push({ line: run.error.line, kind: "error" });
  if (failedHere && run.repeats) {
    const button = document.createElement("button");
    button.className = "button";
    button.type = "button";
    button.textContent = `Show step ${run.repeats}`;
    button.addEventListener("click", () => goTo(run.repeats - 1));
    where.append(` Before this step the robot, the grippers, the strip and the waiting states are as they were before step ${run.repeats}, so it would repeat steps ${run.repeats} to ${s - 1} for ever. `, button);
  }
  // Playing fast, the program's marks follow ten times a second: the
  // editor's update is the dearest part of a frame.
  const now = performance.now();
  if (!page.playing || Number($("speed").value) <= 20 || now - page.marked > 100) {
    markRunLines(page.editor, marks);
    page.marked = now;
  }

  const pos = s > 0 ? t.pos[last] : 0;
  const left = s > 0 ? t.left[last] : 0, right = s > 0 ? t.right[last] : 0;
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
    li.textContent = below ? `${f.state}: waits at line ${below.calledAt} for ${below.state}`
      : `${f.state}: running${s > 0 && !t.isState[t.op[last]] ? `, line ${t.line[last]}` : ""}`;
    return li;
  });
  // States that returned with this step, the innermost first: those of
  // the step before that this step's state no longer waits in, and at the
  // end of the run, this step's own and those it waited in.
  if (s > 0 || ended) {
    const returned = (from, kept) => {
      for (let f = from; f >= 0 && !kept.has(t.frames[f]); f = t.frames[f].parent) {
        const li = document.createElement("li");
        li.className = "returned";
        const value = t.frames[f].returns;
        li.textContent = `${t.frames[f].state}: returned${value === null ? "" : " " + value}`;
        items.push(li);
      }
    };
    const before = s > 1 ? t.frame[last - 1] : run.rootFrame;
    if (s > 0) returned(before, new Set(stackOf(t, frame)));
    if (ended) returned(frame, new Set());
  }
  $("stack").replaceChildren(...items);
  announceStep();
  const outcome = $("outcome");
  showRunHint(s === run.count && run.error ? t.hint : null);
  if (t.summary) { outcome.className = t.summary.kind; outcome.textContent = t.summary.text; }
  else if (s === run.count && run.error) { outcome.className = "error"; outcome.textContent = stoppedAt(run.error.line, run.error.message); }
  else if (s === run.count && run.end !== null) { outcome.className = "ok"; outcome.textContent = `The robot finished world ${run.number}.`; }
  else if (run.partial === "stopped") {
    outcome.className = "";
    outcome.textContent = `Stopped: the page has the first ${run.count.toLocaleString("en")} steps of this run, not the rest.`;
  } else if (!page.whole) { outcome.className = ""; outcome.textContent = ""; }
}

/** Says the step shown to a screen reader, once the steps stop changing:
 * a step, a slider's drag or the end of playing, not each frame of it. */
let announceTimer = 0;
function announceStep() {
  clearTimeout(announceTimer);
  if (page.playing) return;
  announceTimer = setTimeout(() => {
    if (!page.trace || page.playing) return;
    const where = $("where").textContent.trim();
    $("announce").textContent = `${$("step-label").textContent}${where ? ": " + where : ""}`;
  }, 150);
}

/** How wide a cell is with its gap in px, and without in rem: measured
 * once for each size of the window and of the text. */
let cellSizes = null;
addEventListener("resize", () => { cellSizes = null; });
function cellRem() {
  if (!cellSizes) cellSizes = measureCells();
  return cellSizes;
}
function measureCells() {
  const box = $("strip-box");
  const style = getComputedStyle(box);
  const probe = document.createElement("div");
  probe.style.width = "calc(var(--cell) + var(--gap))";
  box.append(probe);
  const pitch = probe.getBoundingClientRect().width;
  probe.remove();
  return { pitch: pitch || 54, cell: parseFloat(style.getPropertyValue("--cell")) || 3.4 };
}
function cellsShown() {
  return Math.max(3, Math.floor(($("strip-box").clientWidth - 10) / cellRem().pitch));
}

function drawStrip(run, pos, left, right, failed, sizes) {
  const box = $("strip-box");
  const count = sizes.shown;
  const room = cellRem().cell;
  const lowest = -run.offset, highest = run.size + run.offset - 1;
  if ($("follow").checked || page.first < lowest) {
    if (page.first < lowest || pos < page.first + 1 || pos > page.first + count - 2) page.first = pos - Math.floor(count / 2);
  }
  page.first = Math.max(lowest, Math.min(highest - count + 1, page.first));
  const strip = $("strip");
  const slots = [];
  for (let c = page.first; c < page.first + count; c++) {
    const slot = document.createElement("div");
    slot.className = "slot";
    const bot = document.createElement("div");
    bot.className = "bot";
    if (c === pos) {
      const robot = document.createElement("div");
      robot.className = "robot" + (failed ? " failed" : "");
      for (const [name, held] of [["left", left], ["right", right]]) {
        const g = document.createElement("div");
        g.className = "gripper";
        const label = document.createElement("span");
        label.className = "name";
        label.textContent = name;
        g.append(label);
        if (held) g.append(fittedRock(held, room - 0.35, 1.9));
        robot.append(g);
      }
      bot.append(robot);
    }
    const cell = document.createElement("div");
    cell.className = "cell" + (c < 0 || c >= run.size ? " outside" : "") + (c === pos ? (failed ? " failed" : " here") : "");
    const v = page.world[c + run.offset];
    if (v) cell.append(fittedRock(v, room - 0.1));
    const index = document.createElement("span");
    index.className = "index";
    index.textContent = String(c);
    slot.append(bot, cell, index);
    slots.push(slot);
  }
  strip.replaceChildren(...slots);
  box.setAttribute("aria-label", `The strip, cells ${page.first} to ${page.first + count - 1}; the robot at cell ${pos}`);
}

function drawOverview(run, pos, sizes) {
  const canvas = $("overview");
  const ratio = devicePixelRatio || 1;
  const width = Math.max(1, Math.floor(sizes.width * ratio)), height = Math.max(1, Math.floor(sizes.height * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const g = canvas.getContext("2d");
  g.clearRect(0, 0, width, height);
  const from = Math.min(0, pos), to = Math.max(run.size, pos + 1);
  const cellsPerPx = (to - from) / width;
  // The input's cells on a light ground, rocks as bars as high as their number.
  g.fillStyle = "#e8edf5";
  g.fillRect((0 - from) / cellsPerPx, 0, run.size / cellsPerPx, height);
  let most = 1;
  const stride = Math.max(1, Math.floor(cellsPerPx / 8));
  for (let c = 0; c < run.size; c += stride) most = Math.max(most, Math.abs(page.world[c + run.offset]));
  g.fillStyle = "#8a4b20";
  for (let x = 0; x < width; x++) {
    const a = from + Math.floor(x * cellsPerPx), b = Math.max(a + 1, from + Math.floor((x + 1) * cellsPerPx));
    let v = 0;
    for (let c = a; c < b; c += stride) {
      const w = page.world[c + run.offset];
      if (Math.abs(w) > Math.abs(v)) v = w;
    }
    if (v) {
      const h = Math.max(2, Math.round((Math.abs(v) / most) * (height - 4)));
      g.fillRect(x, height - h, 1, h);
    }
  }
  const count = sizes.shown;
  // The part shown framed, the robot a line.
  g.strokeStyle = "#1d4ed8";
  g.lineWidth = 2 * ratio;
  g.strokeRect((page.first - from) / cellsPerPx, 1, Math.max(3, count / cellsPerPx), height - 2);
  g.fillStyle = "#b91c1c";
  g.fillRect((pos + 0.5 - from) / cellsPerPx - ratio, 0, 2 * ratio, height);
  canvas.setAttribute("aria-valuemin", String(-run.offset));
  canvas.setAttribute("aria-valuemax", String(run.size + run.offset - 1));
  canvas.setAttribute("aria-valuenow", String(page.first));
  canvas.setAttribute("aria-valuetext", `cells ${page.first} to ${page.first + count - 1}, the robot at ${pos}`);
  canvas.dataset.from = String(from);
  canvas.dataset.cellsPerPx = String(cellsPerPx / ratio);
}

function panTo(first) {
  if (!page.trace) return;
  $("follow").checked = false;
  page.first = Math.round(first);
  render();
}

function overviewPan(event) {
  const canvas = $("overview");
  if (!page.trace || !canvas.dataset.cellsPerPx) return;
  const rect = canvas.getBoundingClientRect();
  const cell = Number(canvas.dataset.from) + (event.clientX - rect.left) * Number(canvas.dataset.cellsPerPx);
  panTo(cell - cellsShown() / 2);
}
$("overview").addEventListener("pointerdown", (event) => {
  $("overview").setPointerCapture(event.pointerId);
  overviewPan(event);
});
$("overview").addEventListener("keydown", (event) => {
  if (!page.trace) return;
  const run = page.trace.runs[page.runIndex], screen = Math.max(1, cellsShown() - 1);
  const to = { ArrowLeft: page.first - screen, ArrowRight: page.first + screen, PageUp: page.first - 10 * screen,
    PageDown: page.first + 10 * screen, Home: 0, End: run.size - cellsShown() }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  panTo(to);
});
$("overview").addEventListener("pointermove", (event) => { if (event.buttons) overviewPan(event); });
$("pan-left").addEventListener("click", () => panTo(page.first - Math.max(1, cellsShown() - 1)));
$("pan-right").addEventListener("click", () => panTo(page.first + Math.max(1, cellsShown() - 1)));
$("follow").addEventListener("change", () => { if (page.trace) render(); });
addEventListener("resize", () => { if (page.trace) render(); });

// ---- Playing ---------------------------------------------------------------------

function stopPlaying() {
  const was = page.playing;
  page.playing = false;
  if (was && page.trace) render();   // the program's marks, which playing fast left behind
  $("play").setAttribute("aria-pressed", "false");
  $("play").textContent = "Play";
}

async function play() {
  if (page.playing) { stopPlaying(); return; }
  if (!page.trace && !(await makeTrace())) return;
  // At the end of a run, Play plays it again from its start.
  const shown = page.trace.runs[page.runIndex];
  if (page.step >= shown.count && !shown.partial) goTo(0);
  page.playing = true;
  $("play").setAttribute("aria-pressed", "true");
  $("play").textContent = "Pause";
  let last = performance.now(), owed = 0;
  const frame = (now) => {
    if (!page.playing || !page.trace) return;
    owed += ((now - last) / 1000) * Number($("speed").value);
    last = now;
    const whole = Math.floor(owed);
    owed -= whole;
    const run = page.trace.runs[page.runIndex];
    if (whole > 0) goTo(Math.min(run.count, page.step + whole));
    if (page.step >= run.count) { stopPlaying(); return; }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// ---- Files and links -------------------------------------------------------------------

function encode(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function decode(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

function link() {
  const params = new URLSearchParams();
  params.set("name", programName());
  params.set("program", encode(programText()));
  params.set("worlds", encode($("worlds-text").value));
  return location.href.replace(/#.*$/, "") + "#" + params.toString();
}

/** The program and worlds of the page's link, or null; a link that cannot
 * be read leaves everything as it was, with a message. */
function fromLink() {
  const hash = location.hash.slice(1);
  if (!hash) return null;
  if (hash.length > LINK_LIMIT) { say("The link is too long to be a playground link; nothing was opened from it."); return null; }
  try {
    const params = new URLSearchParams(hash);
    if (!params.has("program")) return null;
    return { name: params.get("name") || "program.kog", program: decode(params.get("program")),
      worlds: params.has("worlds") ? decode(params.get("worlds")) : "" };
  } catch {
    say("This link's program cannot be read (it may have been cut short); nothing was opened from it.");
    return null;
  }
}

/** Takes the link out of the page's address once it has been read: the
 * program is kept in the browser from now on, and a browser slows down on
 * every worker it starts (each run starts one) while its address is a
 * program of thousands of lines. */
function forgetLink() {
  if (location.hash) history.replaceState(null, "", location.href.replace(/#.*$/, ""));
}

async function openFiles(files) {
  let traceFile = null;
  for (const file of files) {
    if (file.size > FILE_LIMIT) { say(`${file.name} is larger than the page takes (${FILE_LIMIT / 1048576} MB).`); return; }
  }
  for (const file of files) {
    const text = await file.text();
    if (text.startsWith("zevarev-trace ")) traceFile = { file, text };
    else if (/\.cases$/i.test(file.name) || /^\s*case\s*:/m.test(text)) openExercise(text, file.name);
    else if (/\.kog$/i.test(file.name)) setProgram(text, file.name);
    else setWorldsText(text);
  }
  if (traceFile) openTrace(traceFile.text, traceFile.file.name);
}

async function openTrace(text, name = "the trace") {
  stopPlaying();
  const program = programText();
  let result;
  try {
    result = await page.runner.parse(text, program);
  } catch (error) {
    say(`${name} was not opened: ${error.message}`);
    return;
  }
  if (result.stopped) return;
  if (!result.parsed.runs.length) { say(`${name} was not opened: it holds no run.`); return; }
  if (programText() !== program) { say(`${name} was not opened: the program changed while it was read.`); return; }
  showTrace(result.parsed);
  say(`Showing ${name}, a trace of a run outside the page. Changing the program or the worlds puts it away.`, "note", null, true);
}

// ---- Start ---------------------------------------------------------------------------------

async function start() {
  // The editor first, so that one can write at once; the engine's
  // WebAssembly compiles meanwhile.
  const engineReady = createDodarEngine();
  const linked = fromLink();
  forgetLink();
  const ownProgram = stored("program");
  page.editor = createEditor($("editor"), linked ? linked.program : ownProgram ?? EXAMPLE, programChanged, runByKey);
  $("name").value = linked ? linked.name : stored("name") || "program.kog";
  $("worlds-text").value = linked ? linked.worlds : stored("worlds") ?? EXAMPLE_WORLDS;
  showWorlds();
  document.body.dataset.editorMs = String(Math.round(performance.now()));
  page.engine = await engineReady;
  page.runner = new Runner(engineText, workerText);
  if (linked && ownProgram !== null && ownProgram !== linked.program) {
    const own = { program: ownProgram, name: stored("name") || "program.kog", worlds: stored("worlds") || "" };
    store("before-link", JSON.stringify(own));
    say("This page shows the program and worlds of the link you opened. Yours are kept:", "note", {
      label: "Bring back my program",
      run: () => { setProgram(own.program, own.name); setWorldsText(own.worlds); },
    });
  }
  try {
    const exercise = JSON.parse(stored("exercise") || "null");
    if (exercise && canTest()) {
      page.exercise = exercise;
      showExercise();
    }
  } catch { /* no exercise kept */ }
  check();
  showWorlds();
  save();
  $("exercise-check").addEventListener("click", checkExercise);
  $("exercise-close").addEventListener("click", closeExercise);
  $("prove-button").addEventListener("click", prove);
  $("prove-cells").addEventListener("input", showProofAbout);
  $("prove-cells").addEventListener("keydown", (event) => { if (event.key === "Enter") prove(); });
  $("name").addEventListener("input", programChanged);
  $("run").addEventListener("click", run);
  $("stop").addEventListener("click", () => { page.runner.stop(); stopPlaying(); });
  $("step").addEventListener("click", () => step(1));
  $("back").addEventListener("click", () => step(-1));
  $("play").addEventListener("click", play);
  $("continue").addEventListener("click", toBreakpoint);
  $("to-end").addEventListener("click", toEnd);
  $("animate").checked = stored("animate") === "1";
  $("animate").addEventListener("change", () => store("animate", $("animate").checked ? "1" : ""));
  $("run-select").addEventListener("change", () => chooseRun(Number($("run-select").value)));
  $("step-slider").addEventListener("input", () => { stopPlaying(); goTo(Number($("step-slider").value)); });
  $("open-button").addEventListener("click", () => $("open-file").click());
  $("open-file").addEventListener("change", () => { openFiles([...$("open-file").files]); $("open-file").value = ""; });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => { event.preventDefault(); openFiles([...event.dataTransfer.files]); });
  $("share-button").addEventListener("click", async () => {
    const text = link();
    if (text.length > 32000) {
      // Not put in the address either: the browser slows down while its
      // address is that long.
      say(`The link is ${text.length.toLocaleString("en")} characters long, more than many chats and mail programs keep: ` +
        "send the program and worlds as files instead.", "note");
      return;
    }
    history.replaceState(null, "", text);
    try { await navigator.clipboard.writeText(text); say("The link is copied; it holds the program and its worlds.", "note"); }
    catch { say("The page's address now holds the program and its worlds: copy it from the address bar.", "note"); }
  });
  $("large-button").addEventListener("click", () => {
    const large = document.body.classList.toggle("large");
    $("large-button").setAttribute("aria-pressed", String(large));
    store("large", large ? "1" : "");
    cellSizes = null;
    if (page.trace) render();
  });
  if (stored("large")) $("large-button").click();
  document.addEventListener("keydown", (event) => {
    // Ctrl+Enter runs from anywhere; the editor has its own binding.
    if ((event.ctrlKey || event.metaKey) && event.key === "Enter" && !event.defaultPrevented) {
      event.preventDefault();
      runByKey();
      return;
    }
    // Not where the keys move a cursor: the editor and the fields.
    if (!event.altKey || event.target.closest(".cm-editor, input, textarea, select")) return;
    if (event.key === "ArrowRight") { event.preventDefault(); step(1); }
    if (event.key === "ArrowLeft") { event.preventDefault(); step(-1); }
    if (event.key === "End") { event.preventDefault(); toEnd(); }
  });

  window.playground = {
    setProgram(text, name) { setProgram(text, name); },
    program: () => programText(),
    name: () => programName(),
    setWorlds(text) { setWorldsText(String(text)); },
    worlds: () => $("worlds-text").value,
    diagnostics: () => page.engine.check(programName(), programText()).stderr,
    hints,
    run,
    stop: () => page.runner.stop(),
    link,
    cursor() {
      const head = page.editor.state.selection.main.head, line = page.editor.state.doc.lineAt(head);
      return { line: line.number, column: head - line.from + 1 };
    },
    openTrace,
    canCheckCases: () => canTest(),
    openExercise: (text, name = "exercise.cases", options = {}) => openExercise(String(text), String(name), options),
    checkExercise,
    canProve: () => canProve(),
    prove,
    step: (delta = 1) => step(delta),
    goTo: (s) => goTo(s),
  };
  document.body.dataset.readyMs = String(Math.round(performance.now()));
  document.body.dataset.ready = "true";
}

start().catch((error) => say("The page could not start: " + error.message));
