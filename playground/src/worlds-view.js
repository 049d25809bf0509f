// The worlds' panel: the worlds' text, and each world's cells as buttons
// that edit it, with the input error or the exercise's verdict at its world.
import { worldsOf } from "./worlds-text.js";
import { editCell, rockProblem, withWorldAdded } from "./worlds-model.js";
import { fittedRock } from "./draw.js";
import { $, MOST_WORLDS_SHOWN, page, say } from "./page.js";
import { codeMarked, saveSoon } from "./program-panel.js";
import { forgetRun } from "./runs.js";

export let worldsTimer = 0;
export function worldsChanged() {
  forgetRun();
  // Large worlds' text is read again once typing pauses.
  clearTimeout(worldsTimer);
  if ($("worlds-text").value.length > 1_000_000) worldsTimer = setTimeout(showWorlds, 300);
  else showWorlds();
  saveSoon();
}

export function setWorldsText(text) {
  $("worlds-text").value = text;
  worldsChanged();
}

/** The worlds' text as the simulator reads it (none before the engine is
 * ready). */
function readWorlds() {
  return worldsOf(page.engine ? page.engine.readWorlds($("worlds-text").value) : null);
}

/** A hint's words: its label ("Hint: ", "Note: ") and its text, with code
 * in monospace as the program's hints show it. */
function hintWords(label, text) {
  const words = document.createElement("p");
  const strong = document.createElement("strong");
  strong.textContent = label;
  words.append(strong, ...codeMarked(text));
  return words;
}

/** The input error's lines at its world: the report and its hint. */
function errorAt(li, error) {
  li.className = "failed";
  const problem = document.createElement("div");
  problem.className = "title";
  problem.textContent = error.text;
  li.append(problem);
  if (!error.hint) return;
  const box = document.createElement("div");
  box.className = "hint";
  box.append(hintWords("Hint: ", error.hint));
  li.append(box);
}

export function showWorlds() {
  const parsed = readWorlds();
  $("worlds-problem").textContent = parsed.error ? parsed.error + "\nThe cells below show the worlds before it." : "";
  // Beside the text: the hint to its input error, or the note on words it
  // holds that a run never reads.
  const note = parsed.error
    ? parsed.hint && hintWords("Hint: ", parsed.hint)
    : parsed.left && hintWords("Note: ", parsed.left.hint);
  if (note) $("worlds-hint").replaceChildren(note);
  else $("worlds-hint").replaceChildren();
  // The reading's input error, or else a run's, at the world it names.
  const error = parsed.error
    ? { world: parsed.world, cell: parsed.cell, text: parsed.error, hint: parsed.hint }
    : page.inputError
      ? { world: page.failedWorld, cell: 0, text: page.inputError, hint: null }
      : null;
  page.worlds = parsed.worlds || [];
  const list = $("world-list");
  const items = page.worlds.slice(0, MOST_WORLDS_SHOWN).map((cells, w) => {
    const li = document.createElement("li");
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = `World ${w + 1}: ${cells.length} cell${cells.length === 1 ? "" : "s"}`;
    li.append(title);
    if (error && error.world === w + 1) errorAt(li, error);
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
    } else if (error && error.world === w + 1 && error.cell > 0) {
      // Where the cell that the error names would be, counted as it counts.
      const missing = document.createElement("span");
      missing.className = "missing";
      missing.textContent = `cell ${error.cell}?`;
      row.append(missing);
    }
    li.append(row);
    return li;
  });
  // A world whose size could not be read, or that is too large, after
  // the worlds read.
  if (error && error.world > page.worlds.length && page.worlds.length < MOST_WORLDS_SHOWN) {
    const li = document.createElement("li");
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = `World ${error.world}: not read`;
    li.append(title);
    errorAt(li, error);
    items.push(li);
  }
  if (page.worlds.length > MOST_WORLDS_SHOWN) {
    const more = document.createElement("li");
    more.textContent = `and ${(page.worlds.length - MOST_WORLDS_SHOWN).toLocaleString("en")} more worlds (edit them in the text)`;
    items.push(more);
  }
  list.replaceChildren(...items);
  if (
    page.selected &&
    !(page.worlds[page.selected.world] && page.selected.cell < page.worlds[page.selected.world].length)
  ) {
    page.selected = null;
  }
  $("cell-edit").hidden = !page.selected;
}

export function selectCell(w, c) {
  page.selected = { world: w, cell: c };
  showWorlds();
  $("cell-label").textContent = `World ${w + 1}, cell ${c}: rock`;
  $("cell-value").value = page.worlds[w][c] ? String(page.worlds[w][c]) : "";
  $("cell-value").focus();
  $("cell-value").select();
}

export function editCells(change) {
  if (!page.selected) return;
  const { world, cell } = page.selected;
  const edited = editCell(page.worlds, world, cell, change);
  $("worlds-text").value = edited.text;
  worldsChanged();
  if (page.selected) selectCell(page.selected.world, edited.cell);
}

$("worlds-text").addEventListener("input", worldsChanged);
$("cell-set").addEventListener("click", () => {
  const text = $("cell-value").value.trim();
  const problem = rockProblem(text);
  if (problem) {
    say(problem);
    return;
  }
  editCells((cells, c) => {
    cells[c] = text === "" ? 0 : Number(text);
  });
});
$("cell-value").addEventListener("keydown", (event) => {
  if (event.key === "Enter") $("cell-set").click();
});
$("cell-clear").addEventListener("click", () =>
  editCells((cells, c) => {
    cells[c] = 0;
  }),
);
$("cell-add").addEventListener("click", () =>
  editCells((cells, c) => {
    cells.splice(c + 1, 0, 0);
  }),
);
$("cell-remove").addEventListener("click", () =>
  editCells((cells, c) => {
    cells.splice(c, 1);
  }),
);
$("add-world").addEventListener("click", () => {
  const added = withWorldAdded(readWorlds());
  if (added.error) {
    say(added.error);
    return;
  }
  $("worlds-text").value = added.text;
  worldsChanged();
});

/** An input error of the last run, shown at its world. */
export function markInputError(stderr) {
  const m = /^Input error: .*?world (\d+).*$/m.exec(stderr);
  page.failedWorld = m ? Number(m[1]) : 0;
  page.inputError = m ? m[0] : "";
  showWorlds();
}
