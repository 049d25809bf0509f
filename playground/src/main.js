// The playground page: the program's editor with the checker's reports as
// you type, the worlds, runs in a worker, the steps of a run, share links,
// and window.playground for pages that embed this one and for the tests.
// This module starts the page and wires its controls to the modules that
// do the work: program-panel (the editor and its reports), worlds-view,
// exercise, proof, runs (Run and the traced runs to watch), watch (the step
// shown, stepping and playing), draw (the strip and each world's end),
// files (files, traces and the share link), lesson (an exercise of a
// course beside the program, and the first screen's way into it) and
// palette-view (the buttons that write the language's words).
import { createEditor } from "./editor.js";
import { KEYS, controlsOf, keyOf, pressable } from "./keys.js";
import { Runner } from "./runner.js";
import { forgetCellSizes } from "./draw.js";
import { canTest, checkExercise, closeExercise, openExercise, showExercise } from "./exercise.js";
import { forgetLink, fromLink, link, openFiles, openTrace } from "./files.js";
import { $, page, say, store, stored } from "./page.js";
import { check, hints, programChanged, programName, programText, save, setProgram } from "./program-panel.js";
import { canProve, prove, showProofAbout } from "./proof.js";
import { run, runByKey } from "./runs.js";
import { chooseRun, goTo, play, render, step, stopPlaying, toBreakpoint, toEnd } from "./watch.js";
import { setWorldsText, showWorlds } from "./worlds-view.js";
import {
  builtInCourse,
  checkLesson,
  inLesson,
  leaveLessons,
  linkToThisLesson,
  lessonProgramChanged,
  openPack,
  reopenLesson,
  showHint,
  toNext,
} from "./lesson.js";
import { showPalette } from "./palette-view.js";
import { linkWords, readLessonLink } from "./share.js";

const EXAMPLE = `// Carry the rock in cell 0 one cell to the right.
state main {
    call pick_up_left;
    call move_right;
    call put_down_left;
    return true;
}
`;
const EXAMPLE_WORLDS = "2\n3  7 0 5\n1  9\n";

const engineText = $("dodar-engine").textContent;
const workerText = $("playground-worker").textContent;

/** Each control's key in its aria-keyshortcuts and title, and all of them
 * in the "Keys" help. */
function showKeys() {
  const help = [];
  for (const [id, key, words] of KEYS) {
    const control = $(id);
    control.setAttribute("aria-keyshortcuts", key);
    control.title = words;
    // Skip is To the end while Run plays; a key of two controls (only one
    // of which shows at a time) is listed once.
    if (id === "skip") continue;
    if (help.some((item) => item.dataset.key === key)) continue;
    const item = document.createElement("li");
    item.dataset.key = key;
    const kbd = document.createElement("kbd");
    kbd.textContent = words;
    item.append(kbd, ` ${control.textContent.replace(/…$/, "")}`);
    help.push(item);
  }
  $("keys-list").replaceChildren(...help);
}

/** The lesson of a link, or the one the browser kept; the first screen
 * on a first visit without a link. */
function startLessons(lessonLink, linked) {
  $("welcome-start").addEventListener("click", () => {
    store("welcomed", "1");
    $("welcome").close();
    openPack(builtInCourse());
    $("lesson-title").focus();
  });
  $("welcome-play").addEventListener("click", () => {
    store("welcomed", "1");
    $("welcome").close();
  });
  $("welcome").addEventListener("cancel", () => store("welcomed", "1"));
  $("lessons-button").addEventListener("click", () => {
    if (!inLesson()) openPack(builtInCourse());
    $("lesson-title").focus();
  });
  $("lesson-check").addEventListener("click", checkLesson);
  $("lesson-hint").addEventListener("click", showHint);
  $("lesson-next").addEventListener("click", toNext);
  $("lesson-leave").addEventListener("click", () => {
    leaveLessons();
    $("lessons-button").focus();
  });
  if (lessonLink) {
    store("welcomed", "1");
    if (lessonLink.error) say(lessonLink.error);
    const text = lessonLink.packText ?? builtInCourse();
    if (lessonLink.error || !openPack(text, lessonLink.lesson, "The link's exercises")) openPack(builtInCourse());
  } else if (linked) {
    store("lesson", ""); // the link's program is shown in the free play
  } else if (!reopenLesson() && !stored("welcomed")) {
    $("welcome").showModal();
  }
  // On a phone the palette stands above the program: closed outside the
  // lessons, so that the program and the robot's strip share the screen.
  if (!inLesson() && matchMedia("(max-width: 800px)").matches) $("palette").open = false;
}

async function start() {
  // The editor first, so that one can write at once; the engine's
  // WebAssembly compiles meanwhile.
  const engineReady = createDodarEngine();
  const lessonLink = readLessonLink(location.hash.slice(1));
  const linked = lessonLink ? null : fromLink();
  forgetLink();
  const ownProgram = stored("program");
  const changed = () => {
    programChanged();
    lessonProgramChanged();
  };
  page.editor = createEditor(
    $("editor"),
    linked ? linked.program : (ownProgram ?? EXAMPLE),
    changed,
    runByKey,
    (text) => (page.engine ? page.engine.outline(programName(), text) : []),
  );
  showPalette();
  $("name").value = linked ? linked.name : stored("name") || "program.kog";
  $("worlds-text").value = linked ? linked.worlds : (stored("worlds") ?? EXAMPLE_WORLDS);
  showWorlds();
  document.body.dataset.editorMs = String(Math.round(performance.now()));
  page.engine = await engineReady;
  // The worlds as the simulator reads them, now that its reader is here.
  showWorlds();
  page.runner = new Runner(engineText, workerText);
  if (linked && ownProgram !== null && ownProgram !== linked.program) {
    const own = { program: ownProgram, name: stored("name") || "program.kog", worlds: stored("worlds") || "" };
    store("before-link", JSON.stringify(own));
    say("This page shows the program and worlds of the link you opened. Yours are kept:", "note", {
      label: "Bring back my program",
      run: () => {
        setProgram(own.program, own.name);
        setWorldsText(own.worlds);
      },
    });
  }
  try {
    const exercise = JSON.parse(stored("exercise") || "null");
    if (exercise && canTest()) {
      page.exercise = exercise;
      showExercise();
    }
  } catch {
    /* no exercise kept */
  }
  check();
  showWorlds();
  save();
  // A link may hold a trace of its program to replay.
  if (linked && linked.trace !== null) openTrace(linked.trace, "the link's trace");
  startLessons(lessonLink, linked);
  $("exercise-check").addEventListener("click", checkExercise);
  $("exercise-close").addEventListener("click", closeExercise);
  $("prove-button").addEventListener("click", prove);
  $("prove-cells").addEventListener("input", showProofAbout);
  $("prove-cells").addEventListener("keydown", (event) => {
    if (event.key === "Enter") prove();
  });
  $("name").addEventListener("input", programChanged);
  $("run").addEventListener("click", run);
  $("stop").addEventListener("click", () => {
    page.runner.stop();
    stopPlaying();
  });
  $("step").addEventListener("click", () => step(1));
  $("back").addEventListener("click", () => step(-1));
  $("play").addEventListener("click", play);
  $("continue").addEventListener("click", toBreakpoint);
  $("to-end").addEventListener("click", toEnd);
  $("skip").addEventListener("click", toEnd);
  $("run-select").addEventListener("change", () => chooseRun(Number($("run-select").value)));
  $("step-slider").addEventListener("input", () => {
    stopPlaying();
    goTo(Number($("step-slider").value));
  });
  $("open-button").addEventListener("click", () => $("open-file").click());
  $("open-file").addEventListener("change", () => {
    openFiles([...$("open-file").files]);
    $("open-file").value = "";
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    openFiles([...event.dataTransfer.files]);
  });
  $("share-button").addEventListener("click", async () => {
    const text = link();
    if (text.length > 32000) {
      // Not put in the address either: the browser slows down while its
      // address is that long.
      say(
        `The link is ${text.length.toLocaleString("en")} characters long, more than many chats and mail programs keep: ` +
          "send the program and worlds as files instead.",
        "note",
      );
      return;
    }
    history.replaceState(null, "", text);
    const what = "the program and its worlds";
    try {
      await navigator.clipboard.writeText(text);
      say(linkWords(what, true, location.protocol), "note");
    } catch {
      say(linkWords(what, false, location.protocol), "note");
    }
  });
  $("lesson-link").addEventListener("click", async () => {
    const text = linkToThisLesson();
    const what = "this lesson";
    try {
      await navigator.clipboard.writeText(text);
      say(linkWords(what, true, location.protocol), "note");
    } catch {
      history.replaceState(null, "", text);
      say(linkWords(what, false, location.protocol), "note");
    }
  });
  $("large-button").addEventListener("click", () => {
    const large = document.body.classList.toggle("large");
    $("large-button").setAttribute("aria-pressed", String(large));
    store("large", large ? "1" : "");
    forgetCellSizes();
    if (page.trace) render();
  });
  if (stored("large")) $("large-button").click();
  showKeys();
  // Before the editor and the fields see a key: the page's keys work there
  // too. A key whose control is off or hidden does nothing, and goes on to
  // where it was typed (Escape closes the editor's suggestions).
  document.addEventListener(
    "keydown",
    (event) => {
      const [id] = controlsOf(keyOf(event)).filter((c) => pressable($(c)));
      if (!id) return;
      event.preventDefault();
      event.stopPropagation();
      $(id).click();
    },
    true,
  );

  window.playground = {
    setProgram(text, name) {
      setProgram(text, name);
    },
    program: () => programText(),
    name: () => programName(),
    setWorlds(text) {
      setWorldsText(String(text));
    },
    worlds: () => $("worlds-text").value,
    diagnostics: () => page.engine.check(programName(), programText()).stderr,
    hints,
    run,
    stop: () => page.runner.stop(),
    link,
    cursor() {
      const head = page.editor.state.selection.main.head,
        line = page.editor.state.doc.lineAt(head);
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
