// The lesson view: an exercise of a pack (the built-in course, or one
// opened from a file or a link) beside the program: its task, the goal of
// each world shown, its hints one by one, Check with the verdicts in
// words, "Solved!" and Next, and the course's exercises with which are
// solved. The browser keeps which are solved and each exercise's program,
// so that nothing a student wrote is lost by moving on or reloading.
import {
  goalOf,
  goalWords,
  isPack,
  nextExercise,
  packId,
  readProgress,
  startWords,
  verdictWords,
  withSolved,
} from "./lessons.js";
import { $, page, say, store, stored } from "./page.js";
import { codeMarked, programName, programText, setProgram } from "./program-panel.js";
import { setWorldsText } from "./worlds-view.js";
import { casesWorlds } from "./worlds-model.js";
import { lessonLinkTo } from "./share.js";

/** The built-in course's text, which the page holds. */
export const builtInCourse = () => $("course-pack").textContent.trim() + "\n";

const progressKey = () => `lesson-progress:${page.lesson.id}`;
const programKey = (name) => `lesson-program:${page.lesson.id}:${name}`;
const exercise = () => page.lesson.pack.exercises.find((e) => e.name === page.lesson.name);
export const inLesson = () => Boolean(page.lesson);
export { isPack };

/** Opens the pack `text` at its exercise `name` (or where the student
 * left it, or its first not solved): false, with a message, for a pack
 * the engine cannot read. */
export function openPack(text, name = null, fileName = "The exercises") {
  const pack = page.engine.readPack(text);
  if (pack.error) {
    say(`${fileName} cannot be read as exercises: line ${pack.error.line}: ${pack.error.message}`);
    return false;
  }
  if (!pack.exercises.length) {
    say(`${fileName} holds no exercise.`);
    return false;
  }
  // From the free play, what it had is kept to come back to; not on a
  // reload, when the editor holds a lesson's program already.
  if (!page.lesson && !stored("lesson")) keepPlay();
  else keepProgram();
  const id = packId(text, builtInCourse());
  page.lesson = { text, id, pack, name: null };
  if (id !== "first-hour") store(`lesson-pack:${id}`, text);
  const progress = readProgress(stored(progressKey()));
  const kept = keptLesson();
  const known = (n) => n && pack.exercises.some((e) => e.name === n);
  const first = pack.exercises.find((e) => !progress.solved.includes(e.name)) || pack.exercises[0];
  if (name && !known(name)) say(`There is no exercise "${name}" here: this is the first one not solved yet.`, "note");
  openExercise(known(name) ? name : kept && kept.id === id && known(kept.name) ? kept.name : first.name);
  return true;
}

/** The lesson the browser kept: {id, name}, or null. */
function keptLesson() {
  try {
    return JSON.parse(stored("lesson") || "null");
  } catch {
    return null;
  }
}

/** The lesson the browser kept, opened again; false when there is none. */
export function reopenLesson() {
  const kept = keptLesson();
  if (!kept || !kept.id) return false;
  const text = kept.id === "first-hour" ? builtInCourse() : stored(`lesson-pack:${kept.id}`);
  return Boolean(text) && openPack(text, kept.name);
}

/** The exercise `name` of the pack open: its program as the student left
 * it, or its starter, and its worlds to try. */
export function openExercise(name) {
  if (page.lesson.name) keepProgram();
  page.lesson.name = name;
  page.lesson.hints = 0;
  page.lesson.checked = null;
  const e = exercise();
  const program = stored(programKey(name)) ?? e.starter;
  setProgram(program, `${name}.kog`);
  setWorldsText(e.tries.length ? `${e.tries.length}\n${e.tries.join("\n")}\n` : casesWorlds(e.cases));
  // The cursor after the first line: a palette's first press writes into
  // the state `main`, not above it.
  const first = page.editor.state.doc.line(1);
  page.editor.dispatch({ selection: { anchor: first.to } });
  store("lesson", JSON.stringify({ id: page.lesson.id, name }));
  document.body.classList.add("lessons");
  $("lesson-card").hidden = false;
  $("palette").open = true;
  showLesson();
}

/** What the free play had before the lessons, kept to come back to. */
function keepPlay() {
  store("play", JSON.stringify({ program: programText(), name: programName(), worlds: $("worlds-text").value }));
}

/** The program of the exercise shown, kept for it. */
export function keepProgram() {
  if (page.lesson && page.lesson.name) store(programKey(page.lesson.name), programText());
}

/** After each change of the program: kept for its exercise, and a verdict
 * shown marked as one of the program before. */
export function lessonProgramChanged() {
  if (!page.lesson) return;
  clearTimeout(page.lesson.keepTimer);
  page.lesson.keepTimer = setTimeout(keepProgram, 200);
  if (page.lesson.checked !== null && programText() !== page.lesson.checked) {
    $("lesson-verdict").classList.add("stale");
    $("lesson-stale").hidden = false;
  }
}

/** Back to the free play, with its program and worlds. */
export function leaveLessons() {
  keepProgram();
  page.lesson = null;
  store("lesson", "");
  document.body.classList.remove("lessons");
  $("lesson-card").hidden = true;
  let play = null;
  try {
    play = JSON.parse(stored("play") || "null");
  } catch {
    /* none kept */
  }
  if (play) {
    setProgram(play.program, play.name);
    setWorldsText(play.worlds);
  }
}

function showLesson() {
  const { pack, name } = page.lesson,
    e = exercise();
  const at = pack.exercises.indexOf(e);
  $("lesson-course").textContent = `${pack.title || "Exercises"} · lesson ${at + 1} of ${pack.exercises.length}`;
  $("lesson-title").textContent = e.title || name;
  $("lesson-task").replaceChildren(
    ...e.task.split(/\n\s*\n/).map((para) => {
      const p = document.createElement("p");
      p.append(...codeMarked(para.replace(/\s*\n\s*/g, " ")));
      return p;
    }),
  );
  showGoals(e);
  showHints(e);
  $("lesson-verdict").replaceChildren();
  $("lesson-verdict").classList.remove("stale");
  $("lesson-stale").hidden = true;
  $("lesson-solved").hidden = true;
  showList();
}

/** Each visible case: its world at the start, drawn, and its goal, drawn
 * and in words. */
function showGoals(e) {
  const items = e.cases
    .filter((c) => c.visibility === "visible")
    .map((c) => {
      const goal = goalOf(c);
      const li = document.createElement("li");
      const name = document.createElement("p");
      name.className = "goal-name";
      name.textContent = c.name;
      li.append(name, picture("Start", goal.start, goal.from, 0), picture("Goal", goal.goal, goal.from, goal.robot));
      const words = document.createElement("p");
      words.className = "goal-words";
      words.textContent = `${startWords(goal)} ${goalWords(goal)}`;
      li.append(words);
      return li;
    });
  $("lesson-goals").replaceChildren(...items);
  $("lesson-goals-title").hidden = !items.length;
}

/** A world drawn small: its cells with their numbers, the robot over
 * the cell `robot` (none for null). The words beside it say the same. */
function picture(label, cells, from, robot) {
  const row = document.createElement("div");
  row.className = "goal-row";
  row.setAttribute("aria-hidden", "true");
  const head = document.createElement("span");
  head.className = "goal-label";
  head.textContent = label;
  const strip = document.createElement("div");
  strip.className = "goal-strip";
  cells.forEach((v, i) => {
    const c = from + i;
    const slot = document.createElement("span");
    slot.className = "goal-slot";
    const bot = document.createElement("span");
    bot.className = "goal-bot" + (c === robot ? " here" : "");
    if (c === robot) bot.append(document.createElement("span"), document.createElement("span"));
    const cell = document.createElement("span");
    cell.className = "goal-cell" + (v ? " rock" : "");
    cell.textContent = v ? String(v) : "";
    const index = document.createElement("span");
    index.className = "goal-index";
    index.textContent = String(c);
    slot.append(bot, cell, index);
    strip.append(slot);
  });
  row.append(head, strip);
  return row;
}

function showHints(e) {
  const shown = e.hints.slice(0, page.lesson.hints);
  $("lesson-hints").replaceChildren(
    ...shown.map((hint) => {
      const li = document.createElement("li");
      li.append(...codeMarked(hint));
      return li;
    }),
  );
  const button = $("lesson-hint");
  button.hidden = shown.length >= e.hints.length;
  button.textContent = shown.length ? "Show another hint" : "Show a hint";
  $("lesson-no-hint").hidden = !(e.hints.length && shown.length >= e.hints.length);
  $("lesson-no-hint").textContent = e.hints.length === 1 ? "That is the only hint." : "That is every hint.";
}

export function showHint() {
  page.lesson.hints++;
  showHints(exercise());
  const items = $("lesson-hints").children;
  if (items.length) items[items.length - 1].setAttribute("tabindex", "-1");
  if ($("lesson-hint").hidden && items.length) items[items.length - 1].focus();
}

/** The course's exercises, each with whether it is solved. */
function showList() {
  const { pack, name } = page.lesson;
  const progress = readProgress(stored(progressKey()));
  const solved = pack.exercises.filter((e) => progress.solved.includes(e.name)).length;
  $("lesson-list-summary").textContent = `All lessons: ${solved} of ${pack.exercises.length} solved`;
  $("lesson-list").replaceChildren(
    ...pack.exercises.map((e) => {
      const li = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = "lesson-link" + (progress.solved.includes(e.name) ? " solved" : "");
      const mark = document.createElement("span");
      mark.className = "mark";
      mark.setAttribute("aria-hidden", "true");
      mark.textContent = progress.solved.includes(e.name) ? "✓" : "";
      button.append(mark, e.title || e.name);
      if (progress.solved.includes(e.name)) button.append(visuallyHidden(", solved"));
      if (e.name === name) button.setAttribute("aria-current", "step");
      button.addEventListener("click", () => {
        openExercise(e.name);
        $("lesson-title").focus();
      });
      li.append(button);
      return li;
    }),
  );
}

function visuallyHidden(text) {
  const span = document.createElement("span");
  span.className = "visually-hidden";
  span.textContent = text;
  return span;
}

/** Checks the program on the exercise's cases, and says how it went. */
export async function checkLesson() {
  if (!page.lesson) return null;
  const lesson = page.lesson,
    name = lesson.name,
    text = programText();
  const box = $("lesson-verdict");
  box.classList.remove("stale");
  $("lesson-stale").hidden = true;
  box.replaceChildren(line("Checking…", "summary"));
  let result;
  try {
    result = await page.runner.test("course.pack", lesson.text, programName(), text, null, name);
  } catch (error) {
    box.replaceChildren(line("The program could not be checked: " + error.message, "summary"));
    return null;
  }
  if (result.stopped) {
    box.replaceChildren(line("Stopped.", "summary"));
    return result;
  }
  if (page.lesson !== lesson || lesson.name !== name) return null;
  if (!result.report) {
    box.replaceChildren(line(result.stderr.trim(), "summary"));
    return result;
  }
  lesson.checked = text;
  const words = verdictWords(result.report.programs[0]);
  box.replaceChildren(
    line(words.summary, "summary" + (words.solved ? " passed" : "")),
    ...words.shown.map((c) => line(`${c.passed ? "✓" : "✗"} ${c.text}`, c.passed ? "passed" : "failed")),
    ...(words.hidden ? [line(words.hidden, "hidden")] : []),
    ...(words.more ? [line(words.more, "more")] : []),
  );
  if (words.solved) solved(name);
  else $("lesson-solved").hidden = true;
  return result;
}

function line(text, kind) {
  const p = document.createElement("p");
  p.className = kind;
  p.textContent = text;
  return p;
}

/** The exercise `name` solved: kept, and Next shown. */
function solved(name) {
  store(progressKey(), JSON.stringify(withSolved(readProgress(stored(progressKey())), name)));
  const next = nextExercise(page.lesson.pack, name, readProgress(stored(progressKey())));
  const nextExercise_ = next && page.lesson.pack.exercises.find((e) => e.name === next);
  $("lesson-next").hidden = !next;
  $("lesson-next").textContent = next ? `Next: ${nextExercise_.title || next}` : "";
  $("lesson-done").hidden = Boolean(next);
  $("lesson-solved").hidden = false;
  showList();
  if (document.activeElement === $("lesson-check") && next) $("lesson-next").focus();
}

export function toNext() {
  const next = nextExercise(page.lesson.pack, page.lesson.name, readProgress(stored(progressKey())));
  if (!next) return;
  openExercise(next);
  $("lesson-title").focus();
}

/** The link that opens the lesson shown: of the first course by its name
 * alone, of another pack with the pack inside. */
export function linkToThisLesson() {
  const { id, text, name } = page.lesson;
  return lessonLinkTo(location.href, { packText: id === "first-hour" ? null : text, lesson: name });
}
