// The program's panel: its text and file name, the check as one types, the
// reports listed under the editor with their hints and fixes, and what the
// browser keeps of the program and the worlds.
import { applyFix, fixOf, positionOf, showDiagnostics } from "./editor.js";
import { $, LISTED_REPORTS, page, store } from "./page.js";
import { clearProof } from "./proof.js";
import { forgetRun } from "./runs.js";

export function programName() {
  return $("name").value.trim() || "program.kog";
}
export function programText() {
  return page.editor.state.doc.toString();
}

// A check follows each change at once while checks are quick. Once one
// takes long (a program of thousands of lines), the next waits until the
// typing pauses, so that each key shows at once and a word typed costs one
// check, not one a letter.
let checkTimer = 0;
let lastCheckMs = 0;
export function programChanged() {
  forgetRun();
  if (page.engine) clearProof();
  if (lastCheckMs < 50) {
    if (!checkTimer)
      checkTimer = setTimeout(() => {
        checkTimer = 0;
        check();
      }, 0);
  } else {
    clearTimeout(checkTimer);
    checkTimer = setTimeout(
      () => {
        checkTimer = 0;
        check();
      },
      Math.min(1000, 2 * lastCheckMs),
    );
  }
  saveSoon();
}

/** The check that waits for the typing to pause, made now: a run needs it. */
export function checkNow() {
  if (!checkTimer) return;
  clearTimeout(checkTimer);
  checkTimer = 0;
  check();
}

export function check() {
  if (!page.engine) return; // it checks the program once it is ready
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
    li.textContent =
      `…and ${more.toLocaleString("en")} more problem${more === 1 ? "" : "s"}, ` +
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
  status.textContent =
    result.status === 0
      ? "No problems: the program is ready to run."
      : `${result.diagnostics.length || 1} problem${result.diagnostics.length === 1 ? "" : "s"}:`;
  lastCheckMs = performance.now() - started;
}

/** A report's hint under it: "Hint:" and its text, read out with the
 * report, and where one edit fixes the mistake, a button that makes it. */
export function hintOf(hint, index, report) {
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
    apply.setAttribute(
      "aria-label",
      hint.replacement.trim()
        ? `Apply the fix: ${hint.replacement.trim()}`
        : `Apply the fix: remove ${removed.trim() ? `“${removed.trim()}”` : "the space"}`,
    );
    apply.addEventListener("click", () => {
      // The fix belongs to the program as it was checked: changed since,
      // the list is made again first.
      if (programText() !== page.checkedText) {
        check();
        return;
      }
      applyFix(page.editor, fixOf(page.editor.state.doc, hint));
      check();
    });
    box.append(apply);
  }
  return box;
}

/** A hint's text as nodes: what stands between backticks, a name or a piece
 * of the program, in code. */
export function codeMarked(text) {
  return text.split(/`([^`\n]+)`/).map((part, i) => {
    if (i % 2 === 0) return document.createTextNode(part);
    const code = document.createElement("code");
    code.textContent = part;
    return code;
  });
}

/** The hint of each report of the program, or null for a report without. */
export function hints() {
  return page.engine.check(programName(), programText()).diagnostics.map((d) => (d.hint ? d.hint.text : null));
}

let saveTimer = 0;
export function saveSoon() {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(save, 200);
}
export function save() {
  store("program", programText());
  store("name", $("name").value);
  store("worlds", $("worlds-text").value);
}
addEventListener("pagehide", save);

export function setProgram(text, name) {
  page.editor.dispatch({ changes: { from: 0, to: page.editor.state.doc.length, insert: String(text) } });
  $("name").value = name === undefined ? "program.kog" : String(name);
  // The check the change asked for is this one: made again a moment later,
  // it would replace the list (and a button one has just found in it).
  clearTimeout(checkTimer);
  checkTimer = 0;
  check();
  save();
}
