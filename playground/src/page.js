// What the page's modules share: its elements by id, the state of the page
// (the program checked, the worlds, the run shown and where in it), the
// message over the page, and what the browser keeps for it.

/** Calls a run may make: Run without the trace, and a run kept to watch. */
export const RUN_LIMIT = 1_000_000_000;
export const WATCH_LIMIT = 2_000_000;
/** The largest file the page takes. */
export const FILE_LIMIT = 256 * 1024 * 1024;
// The reports listed under the editor; the program marks every one. A list
// of thousands would be read by no one and would make every frame slow.
export const LISTED_REPORTS = 100;
const STORE = "dodar-playground:";
/** Worlds shown cell by cell, and their cells shown each. */
export const MOST_WORLDS_SHOWN = 50;

export const $ = (id) => document.getElementById(id);

export const page = {
  engine: null,
  editor: null,
  runner: null,
  checked: null, // the last check: {stderr, diagnostics, ...}
  checkedText: null, // the program it checked
  worlds: [], // parsed from the worlds' text, when it parses
  selected: null, // {world, cell} being edited
  failedWorld: 0, // the world an input error names
  trace: null, // the parsed trace shown, or null
  runIndex: 0,
  step: 0,
  world: null, // the strip at page.at
  at: 0,
  first: 0, // the strip's first cell shown
  cellFocus: null, // the strip's cell last focused, or null
  playing: false,
  playingRun: false, // the playing is Run's, which keeps Run pressed
  whole: null, // the whole run on its way, while its first steps show
  marked: 0, // when the program's lines were last marked
  lastRun: null, // {status, stdout, stderr} of the last Run
  proving: false, // a proof on every small world is on its way
  proofs: 0, // proofs started or put away: an answer of an earlier one is not shown
};

/** A message over the page; `ofProgram` when it is about the program or
 * the worlds as they are, which a change to them puts away. */
export function say(text, kind = "error", action = null, ofProgram = false) {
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
    button.addEventListener("click", () => {
      action.run();
      say("");
    });
    box.append(button);
  }
}

let storageFull = false;
export function store(key, value) {
  try {
    localStorage.setItem(STORE + key, value);
  } catch {
    // Storage off or full: the page goes on, and says once that a reload
    // would lose what it could not keep.
    if (!storageFull)
      say(
        "The browser keeps no more for this page: what you change now is lost on a reload. " +
          "Save the program and worlds in files, or copy the share link.",
        "note",
      );
    storageFull = true;
  }
}
export function stored(key) {
  try {
    return localStorage.getItem(STORE + key);
  } catch {
    return null;
  }
}
