import { openExercise } from "./exercise.js";
import { isPack, openPack } from "./lesson.js";
import { $, FILE_LIMIT, page, say } from "./page.js";
import { programName, programText, setProgram } from "./program-panel.js";
import { showTrace } from "./runs.js";
import { linkTo, readLink } from "./share.js";
import { stopPlaying } from "./watch.js";
import { setWorldsText } from "./worlds-view.js";

// Files opened or dropped on the page, traces among them, and the page's
// share link.

/** The page's share link: its program, name and worlds. */
export function link() {
  return linkTo(location.href, { name: programName(), program: programText(), worlds: $("worlds-text").value });
}

/** The program and worlds of the page's link, or null; a link that cannot
 * be read leaves everything as it was, with a message. */
export function fromLink() {
  const linked = readLink(location.hash.slice(1));
  if (linked && linked.error) {
    say(linked.error);
    return null;
  }
  return linked;
}

/** Takes the link out of the page's address once it has been read: the
 * program is kept in the browser from now on, and a browser slows down on
 * every worker it starts (each run starts one) while its address is a
 * program of thousands of lines. */
export function forgetLink() {
  if (location.hash) history.replaceState(null, "", location.href.replace(/#.*$/, ""));
}

export async function openFiles(files) {
  let traceFile = null;
  for (const file of files) {
    if (file.size > FILE_LIMIT) {
      say(`${file.name} is larger than the page takes (${FILE_LIMIT / 1048576} MB).`);
      return;
    }
  }
  for (const file of files) {
    // A trace, which may be tens of megabytes, is read by the worker.
    if ((await file.slice(0, 14).text()) === "zevarev-trace ") {
      traceFile = file;
      continue;
    }
    const text = await file.text();
    if (isPack(text)) openPack(text, null, file.name);
    else if (/\.cases$/i.test(file.name) || /^\s*case\s*:/m.test(text)) openExercise(text, file.name);
    else if (/\.kog$/i.test(file.name)) setProgram(text, file.name);
    else setWorldsText(text);
  }
  if (traceFile) openTrace(traceFile, traceFile.name);
}

/** Replays `trace`, a trace's text or a file of it, on the program in the
 * editor. */
export async function openTrace(trace, name = "the trace") {
  stopPlaying();
  const program = programText();
  let result;
  try {
    result = await page.runner.parse(trace, program);
  } catch (error) {
    say(`${name} was not opened: ${error.message}`);
    return;
  }
  if (result.stopped) return;
  if (!result.parsed.runs.length) {
    say(`${name} was not opened: it holds no run.`);
    return;
  }
  if (programText() !== program) {
    say(`${name} was not opened: the program changed while it was read.`);
    return;
  }
  showTrace(result.parsed);
  say(
    `Showing ${name}, a trace of a run outside the page. Changing the program or the worlds puts it away.`,
    "note",
    null,
    true,
  );
}
