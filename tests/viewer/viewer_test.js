#!/usr/bin/env node
// The viewer page in a real browser: example programs are compiled with
// dodar and run with ZEVAREV_TRACE=1, the page is given the program and the
// trace through its file picker or its paste dialog, and what it shows after
// each step is checked: the cells, the robot's cell, the grippers, the
// remembered value, the highlighted line, the outcome and the error.
//
// Every example is also run with and without the trace: the trace must
// leave standard output, the exit status and the simulator's own lines on
// standard error as they were, and the world that the page rebuilds at the
// end of each run must be the one the simulator printed.
//
// Usage: node tests/viewer/viewer_test.js --dodar build/dodar [--screenshot docs/viewer.png]
//        [--skip-if-missing]
// (after `npm ci` in tests/viewer; chromium at /usr/bin/chromium or $CHROMIUM;
// with --skip-if-missing, a machine without them skips the test: status 77)
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

function option(name) {
  const at = process.argv.indexOf(name);
  return at === -1 ? null : process.argv[at + 1];
}

const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
if (process.argv.includes("--skip-if-missing") &&
    (!fs.existsSync(path.join(__dirname, "node_modules", "puppeteer-core")) || !fs.existsSync(chromium))) {
  console.log("skipped: needs chromium and `npm ci` in tests/viewer (bash .ci/viewer does both)");
  process.exit(77);
}
const { REPO, launchBrowser, openViewer, traceOf } = require("./browser");

const dodar = path.resolve(option("--dodar") || path.join(REPO, "build", "dodar"));
const screenshot = option("--screenshot");
const example = (name) => path.join(REPO, "examples", name);

/** What the page shows, read from the page itself. */
async function shown(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent.trim();
    const cells = {};
    for (const cell of document.querySelectorAll("#cells .cell")) {
      if (cell.dataset.value !== "0") cells[cell.dataset.cell] = Number(cell.dataset.value);
    }
    const current = document.querySelector(".src-line.current");
    const error = document.querySelector(".src-line.error-line");
    return {
      step: text("step-label"),
      cells,
      robot: Number(document.getElementById("robot").dataset.cell),
      hereCell: (document.querySelector("#cells .cell.here, #cells .cell.failed") || {}).dataset?.cell,
      left: Number(document.getElementById("left-gripper").dataset.value),
      right: Number(document.getElementById("right-gripper").dataset.value),
      remembered: text("fact-remembered"),
      call: text("fact-call"),
      line: current ? Number(current.dataset.line) : 0,
      errorLine: error ? Number(error.dataset.line) : 0,
      outcome: text("outcome"),
      outcomeKind: document.getElementById("outcome").className,
      robotFailed: document.getElementById("robot").classList.contains("failed"),
      message: text("message"),
      runs: [...document.querySelectorAll("#run-select option")].map((o) => o.textContent),
    };
  });
}

let passed = 0;
let failed = 0;

function check(what, actual, expected) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a === e) {
    passed++;
  } else {
    failed++;
    console.log(`FAILED  ${what}\n  expected ${e}\n  actual   ${a}`);
  }
}

/** Checks the listed fields of what the page shows. */
async function expectShown(page, what, expected) {
  const actual = await shown(page);
  const picked = {};
  for (const key of Object.keys(expected)) picked[key] = actual[key];
  check(what, picked, expected);
}

async function openFiles(page, ...files) {
  const input = await page.$("#file-input");
  await input.uploadFile(...files);
  await page.waitForFunction(() => document.body.classList.contains("has-trace"));
}

async function click(page, id) {
  await page.click(`#${id}`);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-viewer-test-"));
  const { browser, close } = await launchBrowser();
  try {
    // hello: two runs, a pick up, a move and a put down, stepped with the
    // buttons and the keys, forwards and back.
    {
      const trace = traceOf(dodar, example("hello.kog"), example("hello.stdin"), work);
      const { page, problems } = await openViewer(browser);
      await openFiles(page, example("hello.kog"), trace);
      await expectShown(page, "hello: the first run before its first call", {
        step: "step 0 / 3", cells: { 0: 7, 2: 5 }, robot: 0, hereCell: "0", left: 0, right: 0,
        remembered: "nothing", line: 0, outcome: "",
        runs: ["1 · 3 steps · done", "2 · 3 steps · done"],
      });
      await click(page, "forward");
      await expectShown(page, "hello: step 1 picks up rock 7", {
        step: "step 1 / 3", cells: { 2: 5 }, robot: 0, left: 7, right: 0, line: 3,
        call: "line 3: pick_up_left",
      });
      await page.keyboard.press("ArrowRight");
      await expectShown(page, "hello: step 2 moves right", {
        cells: { 2: 5 }, robot: 1, hereCell: "1", left: 7, line: 4,
      });
      await page.keyboard.press("ArrowRight");
      await expectShown(page, "hello: the last step puts the rock down and ends the run", {
        step: "step 3 / 3", cells: { 1: 7, 2: 5 }, robot: 1, left: 0, line: 5,
        outcome: "Run 1 finished. Final world: 7 5", outcomeKind: "ok",
      });
      await page.keyboard.press("Home");
      await expectShown(page, "hello: back at the start, the world is the first one again", {
        step: "step 0 / 3", cells: { 0: 7, 2: 5 }, robot: 0, left: 0, outcome: "",
      });
      await page.keyboard.press("End");
      await click(page, "back");
      await expectShown(page, "hello: one step back from the end", {
        step: "step 2 / 3", cells: { 2: 5 }, robot: 1, left: 7, line: 4, outcome: "",
      });
      await page.select("#run-select", "1");
      await expectShown(page, "hello: the second run", {
        step: "step 0 / 3", cells: { 0: 9 }, robot: 0, left: 0,
      });
      await page.keyboard.press("End");
      await expectShown(page, "hello: the second run's end", {
        cells: { 1: 9 }, outcome: "Run 2 finished. Final world: 9",
      });
      check("hello: no page errors and no network", problems, []);
      await page.close();
    }

    // error_ground_full: the second run fails; the error shows on its line,
    // on the robot and below the world. Played to the end with Play.
    {
      const trace = traceOf(dodar, example("error_ground_full.kog"), example("error_ground_full.stdin"), work);
      const { page, problems } = await openViewer(browser);
      await openFiles(page, trace, example("error_ground_full.kog"));
      await page.select("#run-select", "1");
      await page.evaluate(() => { document.getElementById("speed").value = "12"; });
      await click(page, "play");
      await page.waitForFunction(() => document.getElementById("play").textContent === "Play");
      await expectShown(page, "error_ground_full: the run that fails, at its end", {
        step: "step 3 / 3", cells: { 1: 5 }, robot: 1,
        left: 7, line: 7, errorLine: 7, robotFailed: true, hereCell: "1",
        outcome: "Error on line 7: The ground already contains rocks.", outcomeKind: "error",
        runs: ["1 · 3 steps · done", "2 · 3 steps · error"],
      });
      const note = await page.$eval(".src-note", (e) => e.textContent);
      check("error_ground_full: the message stands under the line", note, "The ground already contains rocks.");
      check("error_ground_full: no page errors", problems, []);
      await page.close();
    }

    // fall_off: the robot leaves the strip; the viewer follows it to the edge
    // and shows it one cell beyond, where there is no ground.
    {
      const trace = traceOf(dodar, example("fall_off.kog"), example("fall_off.stdin"), work);
      const { page } = await openViewer(browser);
      await openFiles(page, example("fall_off.kog"), trace);
      await page.keyboard.press("End");
      await expectShown(page, "fall_off: the robot one cell beyond the strip's left end", {
        robot: -502, robotFailed: true, errorLine: 6,
        outcome: "Error on line 6: Robot has moved out of signal range.",
      });
      const beyond = await page.$eval("#cells .cell.failed", (e) => e.classList.contains("beyond"));
      check("fall_off: the robot's cell lies beyond the strip", beyond, true);
      await page.close();
    }

    // remember_recall through the paste dialog: the remembered value.
    {
      const trace = traceOf(dodar, example("remember_recall.kog"), example("remember_recall.stdin"), work);
      const { page } = await openViewer(browser);
      await click(page, "paste");
      await page.$eval("#paste-program", (e, text) => { e.value = text; },
        fs.readFileSync(example("remember_recall.kog"), "utf8"));
      await page.$eval("#paste-trace", (e, text) => { e.value = text; }, fs.readFileSync(trace, "latin1"));
      await click(page, "paste-show");
      await page.waitForFunction(() => document.body.classList.contains("has-trace"));
      for (let k = 0; k < 3; k++) await page.keyboard.press("ArrowRight");
      await expectShown(page, "remember_recall: remember stores the test's result", {
        step: "step 3 / 7", remembered: "false", left: 6, call: "line 6: remember → false",
      });
      await page.keyboard.press("]");
      await page.keyboard.press("End");
      await expectShown(page, "remember_recall: the next run remembers true", {
        remembered: "true", outcome: "Run 2 finished. Final world: 8",
      });
      await page.close();
    }

    // A trace written in text mode on Windows, with CR LF line ends.
    {
      const trace = traceOf(dodar, example("hello.kog"), example("hello.stdin"), work);
      const crlf = path.join(work, "windows.trace");
      fs.writeFileSync(crlf, fs.readFileSync(trace, "latin1").replace(/\n/g, "\r\n"), "latin1");
      const { page } = await openViewer(browser);
      await openFiles(page, crlf);
      await page.keyboard.press("End");
      await expectShown(page, "a trace with CR LF line ends reads as any other", {
        step: "step 3 / 3", cells: { 1: 7, 2: 5 }, outcome: "Run 1 finished. Final world: 7 5",
      });
      await page.close();
    }

    // A trace cut short in the middle of a line, as when the simulator is
    // stopped from outside: the steps before the cut show.
    {
      const cut = path.join(work, "cut.trace");
      fs.writeFileSync(cut, "zevarev-trace 1\nrun 1 size 1 world 5\n1 L3 move_right pos=1\n2 L4 pick_u");
      const { page } = await openViewer(browser);
      await openFiles(page, cut);
      await page.keyboard.press("End");
      await expectShown(page, "a trace cut short shows the steps before the cut", {
        step: "step 1 / 1", robot: 1, cells: { 0: 5 }, outcome: "The trace stops here.",
        runs: ["1 · 1 steps · cut short"],
      });
      await page.close();
    }

    // A damaged trace is refused with the line that is wrong.
    {
      const bad = path.join(work, "bad.trace");
      fs.writeFileSync(bad, "zevarev-trace 1\nrun 1 size 1 world 5\n1 L3 move_right pos=x\n");
      const { page } = await openViewer(browser);
      const input = await page.$("#file-input");
      await input.uploadFile(bad);
      await page.waitForFunction(() => document.getElementById("message").textContent !== "");
      await expectShown(page, "a damaged trace is reported", {
        message: "Line 3 of the trace: a number was expected: \"1 L3 move_right pos=x\"",
      });
      await page.close();
    }

    // Every example: the trace changes nothing else, and the page ends each
    // run on the world or the error that the simulator reported.
    for (const name of fs.readdirSync(path.join(REPO, "examples")).filter((f) => f.endsWith(".kog")).sort()) {
      const base = name.slice(0, -4);
      const stdin = example(base + ".stdin");
      const trace = traceOf(dodar, example(name), stdin, work);
      const run = (environment) => spawnSync(path.join(work, base), [], {
        cwd: work, input: fs.readFileSync(stdin), env: environment, encoding: "latin1", maxBuffer: 1 << 30,
      });
      const plain = run({ ...process.env, ZEVAREV_TRACE: "" });
      const traced = run({ ...process.env, ZEVAREV_TRACE: "1" });
      check(`${base}: the trace leaves standard output and the exit status alone`,
        [traced.stdout, traced.status], [plain.stdout, plain.status]);
      const ownLines = (text) => text.split("\n").filter((line) =>
        !/^(zevarev-trace 2|run \d+ size .*|return L\d+ \S+ (true|false)|end \d+ world.*|error L\d+ .*|\d+ L\d+ .*)$/.test(line)).join("\n");
      check(`${base}: the trace only adds its own lines to standard error`, ownLines(traced.stderr), plain.stderr);

      const { page, problems } = await openViewer(browser);
      await openFiles(page, example(name), trace).catch(() => {});
      const ends = await page.evaluate(() => {
        if (!view.trace) return [];
        return view.trace.runs.map((_, index) => {
          chooseRun(index);
          goTo(view.run.count, true);
          const w = view.world;
          let low = 0, high = w.length - 1;
          while (low <= high && w[low] === 0) low++;
          while (high >= low && w[high] === 0) high--;
          const cells = [];
          for (let j = low; j <= high; j++) cells.push(w[j] === 0 ? "-" : String(w[j]));
          return { world: cells.join(" "), outcome: document.getElementById("outcome").textContent };
        });
      });
      const printed = plain.stdout.split("\n").filter((line) => line !== "ZEVAREV simulator compiled with dodar");
      const error = /Error on line \d+: .*/.exec(plain.stderr);
      const expected = [];
      ends.forEach((end, index) => {
        expected.push(index === ends.length - 1 && error ? { outcome: error[0] } : { world: printed[index] });
      });
      const actual = ends.map((end, index) => (index === ends.length - 1 && error ? { outcome: end.outcome } : { world: end.world }));
      check(`${base}: every run ends on the world the simulator printed, or its error`, actual, expected);
      check(`${base}: no page errors`, problems, []);
      await page.close();
    }

    // The screenshot of the README: bubble sort in the middle of a pass.
    if (screenshot) {
      const trace = traceOf(dodar, example("bubble_sort.kog"), example("bubble_sort.stdin"), work);
      const { page } = await openViewer(browser, 1280, 760);
      await openFiles(page, example("bubble_sort.kog"), trace);
      // A step of the second pass where both grippers hold a rock.
      await page.evaluate(() => {
        const t = view.trace;
        let k = 120;
        while (k < t.count && !(t.left[k - 1] && t.right[k - 1])) k++;
        const slider = document.getElementById("slider");
        slider.value = String(k);
        slider.dispatchEvent(new Event("input"));
      });
      await page.screenshot({ path: path.resolve(screenshot) });
      console.log(`wrote ${screenshot}`);
      await page.close();
    }
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`viewer: ${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
