// Exercises: a cases file (what `dodar --test` reads) opened in the page:
// its worlds become the worlds to run, and after each run the engine checks
// the program on its cases, each verdict shown at its world. Shown only
// where the engine has test().
import { $, page, say, store } from "./page.js";
import { casesWorlds } from "./worlds-model.js";
import { programName, programText } from "./program-panel.js";
import { canProve, clearProof } from "./proof.js";
import { setWorldsText, showWorlds } from "./worlds-view.js";

export function canTest() {
  return Boolean(page.engine && typeof page.engine.test === "function");
}

/** Opens the cases file `text` as an exercise; `options.model` ({name,
 * text}), a model solution, is what Prove compares the program with. */
export function openExercise(text, name, options = {}) {
  if (!canTest()) {
    say(`${name} is a cases file, which this page's engine cannot check.`);
    return;
  }
  const read = page.engine.readCases(text);
  if (read.error) {
    say(`${name} cannot be read as a cases file: line ${read.error.line}: ${read.error.message}`);
    return;
  }
  const model = options.model
    ? { name: String(options.model.name || "model.kog"), text: String(options.model.text) }
    : null;
  page.exercise = { text, name, model };
  page.verdicts = null;
  showExercise();
  $("exercise-summary").textContent = "Run or check the program to see which worlds pass.";
  setWorldsText(casesWorlds(read.cases));
  store("exercise", JSON.stringify(page.exercise));
}

/** The panel of the exercise opened (page.exercise), with no proof shown. */
export function showExercise() {
  $("exercise").hidden = false;
  $("exercise-title").textContent = `Exercise: ${page.exercise.name}`;
  $("prove").hidden = !canProve();
  clearProof();
}

export function closeExercise() {
  clearProof();
  page.exercise = null;
  page.verdicts = null;
  $("exercise").hidden = true;
  store("exercise", "");
  showWorlds();
}

export async function checkExercise() {
  if (!page.exercise) return null;
  page.shown = true;
  $("exercise-summary").textContent = "Checking…";
  const text = programText(),
    name = programName(),
    exercise = page.exercise;
  let result;
  try {
    result = await page.runner.test(exercise.name, exercise.text, name, text, exercise.model || null);
  } catch (error) {
    $("exercise-summary").textContent = "The cases could not be checked: " + error.message;
    return null;
  }
  if (result.stopped) {
    $("exercise-summary").textContent = "Stopped.";
    return result;
  }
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
  // Each world shown is a visible case's; of a hidden one only the count.
  page.verdicts = program.cases.filter((c) => c.visibility === "visible");
  const passed = program.cases.filter((c) => c.verdict === "passed").length;
  $("exercise-summary").textContent = program.compile_errors
    ? "The program does not compile: its problems are listed under it."
    : `${passed} of ${program.cases.length} worlds pass.`;
  showWorlds();
  return result;
}
