#!/usr/bin/env node
// The playground page in Debian's chromium headless, opened from disk, each
// figure against the target it must meet, measured with the browser's
// performance API:
//
// - the longest task of the page's main thread, and the tasks over 200 ms
//   (PerformanceObserver "longtask"), while a run of about a million steps
//   is watched (Run, whose end shows; then Step, Play at 100,000 steps a
//   second for two seconds, To the end), loaded (its trace opened as a
//   file, read in the worker) and stepped (Step, which shows a first short
//   run at once and the whole run once it is read; then Step, Play, To the
//   end);
// - how soon Step shows the first step of that run (and all of its steps);
// - how soon the result of Run is drawn on the README's first program (from
//   the click's event to the frame after the outcome changed);
// - the time of a keystroke in a 2,000-line program against that in an
//   8-line one (a letter typed into a call's name and taken back, from the
//   key's event to the frame drawn after the checker's reports changed).
//
// Besides: when the editor is usable and the engine ready after a load,
// and the frames drawn a second while playing.
//
// The long run is the bubble sort of examples/ on the first rocks of a
// 10,000-cell world (the row ends at the first empty cell); its trace file,
// for the load, is written by the native dodar in a temporary folder.
//
// With --slowdown N, chromium runs each page N times slower once it is
// loaded (its CPU throttling, as DevTools does), for a slower computer than
// this one: a school's laptop is often 4 times slower.
//
// With --profile, the page is bundled again from playground/src without
// minifying (in the temporary folder, beside the engine of --page), and
// each scene of long tasks is recorded with chromium's tracing: every task
// over 50 ms (the API's long tasks; --profile-over sets another length) is
// listed with the functions that took its time (from the samples of V8's
// profiler inside it) and the browser's own work in it.
//
//   node bench/playground.js [--page build-wasm/zevarev-playground.html] [--dodar build/dodar]
//        [--loads 5] [--rocks 280] [--keys 20] [--slowdown 1] [--profile [--profile-over 50]]
// (after `npm ci` in tests/browser, whose puppeteer-core this uses, and in
// playground/ for --profile)
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { REPO, launchBrowser, openPage } = require("../tests/playground/browser");
const { rowWorld, traceOf } = require("../tests/browser/browser");

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at === -1 ? fallback : process.argv[at + 1];
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const ms = (value) => `${Math.round(value).toLocaleString("en")} ms`;

/** Tasks longer than this freeze the page for a reader. */
const LONG_TASK_MS = 200;

/** A program of about `lines` lines: states that call the next, each with
 * a then and an else, and comments. */
function longProgram(lines) {
  const states = Math.ceil(lines / 10);
  let text = "";
  for (let i = 0; i < states; i++) {
    const next = i + 1 < states ? `s${i + 1}` : "move_right";
    text +=
      `// State ${i} of ${states}.\nstate ${i === 0 ? "main" : `s${i}`} {\n    call if_empty_left;\n` +
      `    then { call ${next}; }\n    else { call pick_up_right; }\n    call move_left;\n` +
      `    call remember;\n    return true;\n}\n\n`;
  }
  return text;
}

/** A program of eight lines, for the keystrokes of a short program. */
const SHORT_PROGRAM = `// Carry the rock in cell 0 one cell to the right and back.
state main {
    call pick_up_left;
    call move_right;
    call put_down_left;
    call remember;
    return true;
}`;

/** The README's first program and the worlds that follow it there. */
function readmeExample() {
  const readme = fs.readFileSync(path.join(REPO, "README.md"), "utf8");
  const program = /```kog\n([\s\S]*?)```/.exec(readme);
  const worlds = /```text\n([\s\S]*?)```/.exec(readme.slice(program.index));
  return { program: program[1], worlds: worlds[1] };
}

/** The page at `pageFile` bundled again without minifying, in `work`, so
 * that the profiles name the page's functions: its engine and its table of
 * operations are the ones its build made beside `pageFile`. */
function unminifiedPage(pageFile, work) {
  const esbuild = path.join(REPO, "playground", "node_modules", ".bin", "esbuild");
  const source = path.join(REPO, "playground");
  for (const [entry, out] of [
    ["main.js", "app.js"],
    ["worker.js", "worker.js"],
  ]) {
    execFileSync(esbuild, [
      path.join(source, "src", entry),
      "--bundle",
      "--format=iife",
      "--target=es2020",
      "--log-level=warning",
      `--outfile=${path.join(work, out)}`,
    ]);
  }
  const page = path.join(work, "zevarev-playground.html");
  execFileSync("python3", [
    path.join(source, "bundle.py"),
    path.join(source, "page.html"),
    path.join(path.dirname(pageFile), "dodar-engine.js"),
    path.join(work, "app.js"),
    path.join(work, "worker.js"),
    path.join(REPO, "course", "first_hour.pack"),
    path.join(path.dirname(pageFile), "playground", "operations.json"),
    page,
  ]);
  return page;
}

// ---- Long tasks ---------------------------------------------------------------

/** Starts gathering the page's long tasks in window.longTasks. */
async function watchLongTasks(page) {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        window.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: "longtask" });
  });
}

/** Does `act` on the page and returns the long tasks of the page's main
 * thread from its start to a quiet moment after it: {longest, over, tasks}.
 * With `tracing`, chromium's trace of it, for `attribute`. */
async function longTasksOf(page, act, tracing = false) {
  if (tracing) {
    await page.tracing.start({
      categories: [
        "toplevel",
        "devtools.timeline",
        "disabled-by-default-devtools.timeline",
        "v8.execute",
        "disabled-by-default-v8.cpu_profiler",
        "blink.user_timing",
      ],
    });
  }
  const from = await page.evaluate(() => {
    performance.mark("bench-scene");
    return performance.now();
  });
  await act();
  await sleep(500); // the last tasks end, and their entries come
  const to = await page.evaluate(() => performance.now());
  const trace = tracing ? JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8")) : null;
  const tasks = await page.evaluate((a, b) => window.longTasks.filter((t) => t.start >= a && t.start < b), from, to);
  return {
    longest: Math.max(0, ...tasks.map((t) => t.duration)),
    over: tasks.filter((t) => t.duration > LONG_TASK_MS).length,
    tasks,
    trace,
  };
}

/** The tasks over `over` ms in a chromium trace of the page, each with what
 * took its time: the page's functions by their own time and with what they
 * called (V8's samples inside the task), and the browser's own work in it
 * (the trace's events inside the task, by name). */
function attribute(trace, over) {
  const events = trace.traceEvents;
  const mark = events.find((e) => e.name === "bench-scene" && e.cat.includes("blink.user_timing"));
  if (!mark) return ["(the trace has no mark of the scene: nothing to attribute)"];
  const onMain = (e) => e.pid === mark.pid && e.tid === mark.tid;
  // Every task over `over` ms from the mark on: the one before it is the
  // tracing's own start.
  const tasks = events.filter(
    (e) => onMain(e) && e.ph === "X" && e.name === "RunTask" && e.ts >= mark.ts && e.dur > over * 1000,
  );

  // V8's samples of the main thread: their times and stacks.
  const profiles = new Map(); // id -> {tid, nodes, samples: [[time, node]]}
  for (const e of events) {
    if (e.pid !== mark.pid || (e.name !== "Profile" && e.name !== "ProfileChunk")) continue;
    if (!profiles.has(e.id)) profiles.set(e.id, { tid: e.tid, nodes: new Map(), samples: [], time: 0 });
    const profile = profiles.get(e.id);
    const data = e.args.data;
    if (e.name === "Profile") {
      profile.tid = e.tid;
      profile.time = data.startTime;
      continue;
    }
    const cpu = data.cpuProfile || {};
    for (const node of cpu.nodes || []) profile.nodes.set(node.id, node);
    (cpu.samples || []).forEach((id, i) => {
      profile.time += data.timeDeltas[i];
      profile.samples.push([profile.time, id]);
    });
  }
  const within = (p, task) => p.samples.filter(([time]) => time >= task.ts && time <= task.ts + task.dur).length;
  const lines = [];
  for (const task of tasks) {
    const profile = [...profiles.values()]
      .filter((p) => p.tid === mark.tid)
      .sort((a, b) => within(b, task) - within(a, task))[0];
    lines.push(`task of ${ms(task.dur / 1000)} at ${ms((task.ts - mark.ts) / 1000)} into the scene:`);
    if (profile) {
      const own = new Map(),
        total = new Map();
      const samples = profile.samples.filter(([time]) => time >= task.ts && time <= task.ts + task.dur);
      samples.forEach(([time, id], i) => {
        const next = i + 1 < samples.length ? samples[i + 1][0] : task.ts + task.dur;
        const weight = (next - time) / 1000;
        const seen = new Set();
        for (let node = profile.nodes.get(id), leaf = true; node; node = profile.nodes.get(node.parent), leaf = false) {
          const f = node.callFrame;
          const name = `${f.functionName || "(anonymous)"}${f.url ? ` ${path.basename(f.url)}:${f.lineNumber + 1}` : ""}`;
          if (leaf) own.set(name, (own.get(name) || 0) + weight);
          if (!seen.has(name)) total.set(name, (total.get(name) || 0) + weight);
          seen.add(name);
        }
      });
      const top = (map) =>
        [...map]
          .filter(([name]) => !/^\((root|program|idle)\)/.test(name) || map === own)
          .sort((a, b) => b[1] - a[1])
          .slice(0, 8)
          .map(([name, t]) => `${name} ${ms(t)}`)
          .join("; ");
      lines.push(`  own time: ${top(own)}`);
      lines.push(`  with what it called: ${top(total)}`);
    }
    const work = new Map();
    for (const e of events) {
      if (!onMain(e) || e.ph !== "X" || e === task || e.ts < task.ts || e.ts + e.dur > task.ts + task.dur) continue;
      if (e.dur < task.dur / 20 || /^(RunTask|ThreadControllerImpl::RunTask)$/.test(e.name)) continue;
      const name = e.name + (e.args && e.args.data && e.args.data.type ? ` (${e.args.data.type})` : "");
      work.set(name, Math.max(work.get(name) || 0, e.dur / 1000));
    }
    lines.push(
      `  events in it: ${[...work]
        .sort((a, b) => b[1] - a[1])
        .slice(0, 10)
        .map(([n, t]) => `${n} ${ms(t)}`)
        .join("; ")}`,
    );
  }
  return lines;
}

// ---- The page's scenes -----------------------------------------------------------

/** Sets the program and the worlds. */
async function setUp(page, program, worlds, name = "bubble_sort.kog") {
  await page.evaluate(
    (p, n, w) => {
      playground.setProgram(p, n);
      playground.setWorlds(w);
    },
    program,
    name,
    worlds,
  );
}

const waitLabel = (page, pattern, timeout = 120000) =>
  page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById("step-label").textContent),
    { timeout, polling: 20 },
    pattern.source,
  );

/** Plays at 100,000 steps a second for two seconds, then To the end. */
async function playThrough(page) {
  await page.select("#speed", "100000");
  await page.click("#play");
  await sleep(2000);
  await page.click("#play");
  await page.click("#to-end");
  await waitLabel(page, /, the end$/);
}

/** Each keystroke's time in `program`: a letter typed into the name of its
 * last call and taken back, from the key's event to the frame drawn after
 * the editor changed and after the checker's reports changed. */
async function keystrokes(open, program, keys) {
  const { page } = await open();
  await page.evaluate((p) => playground.setProgram(p, "typed.kog"), program);
  await page.evaluate(() => {
    window.keyTimes = [];
    let down = 0,
      edited = 0;
    document.addEventListener(
      "keydown",
      (event) => {
        down = event.timeStamp;
        edited = 0;
      },
      true,
    );
    new MutationObserver(() => {
      if (!edited)
        requestAnimationFrame(() => {
          edited = performance.now() - down;
        });
    }).observe(document.querySelector(".cm-content"), { childList: true, characterData: true, subtree: true });
    new MutationObserver(() => {
      requestAnimationFrame(() => window.keyTimes.push({ edited, checked: performance.now() - down }));
    }).observe(document.getElementById("check-status"), { childList: true, characterData: true, subtree: true });
  });
  const lines = program.split("\n");
  let target = lines.length - 1;
  while (!lines[target].includes("call ")) target--;
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  for (let k = target; k < lines.length - 1; k++) await page.keyboard.press("ArrowUp");
  await page.keyboard.press("End");
  for (let k = 0; k < 2; k++) await page.keyboard.press("ArrowLeft"); // inside the call's name
  for (let k = 0; k < keys; k++) {
    await page.keyboard.press(k % 2 ? "Backspace" : "x");
    await sleep(150);
  }
  const times = await page.evaluate(() => window.keyTimes);
  await page.close();
  return {
    lines: lines.length,
    edited: median(times.map((t) => t.edited)),
    checked: median(times.map((t) => t.checked)),
    keys: times.length,
  };
}

/** From the click on Run to the frame drawn after its outcome shows the
 * result, and after the strip shows the end, on `program` and `worlds`. */
async function runToResult(open, program, worlds, runs) {
  const { page } = await open();
  await setUp(page, program, worlds, "robot.kog");
  await page.evaluate(() => {
    window.runTimes = null;
    let clicked = 0;
    const after = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now() - clicked)));
    document.getElementById("run").addEventListener(
      "click",
      (event) => {
        clicked = event.timeStamp;
        window.runTimes = {};
      },
      true,
    );
    new MutationObserver(async () => {
      const outcome = document.getElementById("outcome");
      if (window.runTimes && !window.runTimes.result && /^(ok|error)$/.test(outcome.className)) {
        window.runTimes.result = -1;
        window.runTimes.result = await after();
      }
    }).observe(document.getElementById("outcome"), { attributes: true, childList: true, subtree: true });
    new MutationObserver(async () => {
      const label = document.getElementById("step-label").textContent;
      // Run plays the run: its first step drawn is the animation's start.
      if (window.runTimes && !window.runTimes.start && /^step \d/.test(label)) {
        window.runTimes.start = -1;
        window.runTimes.start = await after();
      }
      if (window.runTimes && !window.runTimes.end && /, the end$/.test(label)) {
        window.runTimes.end = -1;
        window.runTimes.end = await after();
      }
    }).observe(document.getElementById("step-label"), { childList: true, characterData: true, subtree: true });
  });
  const result = [],
    end = [],
    start = [];
  for (let r = 0; r < runs; r++) {
    await page.click("#run");
    await page.waitForFunction(
      () =>
        window.runTimes &&
        window.runTimes.result > 0 &&
        window.runTimes.end > 0 &&
        window.runTimes.start > 0 &&
        !document.getElementById("run").disabled,
      { timeout: 30000, polling: 10 },
    );
    const times = await page.evaluate(() => window.runTimes);
    result.push(times.result);
    end.push(times.end);
    start.push(times.start);
    await sleep(200);
  }
  await page.close();
  return { result: median(result), end: median(end), results: result, start: median(start), starts: start };
}

async function main() {
  let pageFile = path.resolve(option("--page", path.join(REPO, "build-wasm", "zevarev-playground.html")));
  const dodar = path.resolve(option("--dodar", path.join(REPO, "build", "dodar")));
  const loads = Number(option("--loads", "5"));
  const rocks = Number(option("--rocks", "280"));
  const keys = Number(option("--keys", "20"));
  const profile = process.argv.includes("--profile");
  const slowdown = Number(option("--slowdown", "1"));
  const profileOver = Number(option("--profile-over", "50"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-playground-bench-"));
  const { browser, close } = await launchBrowser();
  try {
    if (profile) pageFile = unminifiedPage(pageFile, work);
    // A fresh page, its CPU slowed down as asked.
    const open = async () => {
      const opened = await openPage(browser, pageFile);
      if (slowdown > 1)
        await (await opened.page.createCDPSession()).send("Emulation.setCPUThrottlingRate", { rate: slowdown });
      return opened;
    };
    const sort = fs.readFileSync(path.join(REPO, "examples", "bubble_sort.kog"), "utf8");
    const world = rowWorld(10000, rocks);
    const figures = []; // [what, figure, target, passed]

    // Ready: from the start of the page's load to the editor usable, each
    // load in a fresh page.
    const editor = [],
      ready = [];
    for (let load = 0; load < loads; load++) {
      const { page } = await open();
      editor.push(Number(await page.evaluate(() => document.body.dataset.editorMs)));
      ready.push(Number(await page.evaluate(() => document.body.dataset.readyMs)));
      await page.close();
    }
    console.log(
      `page opened from disk: editor usable after median ${median(editor)} ms of ${loads} ` +
        `(${editor.join(", ")}); checks and runs after ${median(ready)} ms (${ready.join(", ")})`,
    );

    // Keystrokes, in a short and a long program.
    const short = await keystrokes(open, SHORT_PROGRAM, keys);
    const long = await keystrokes(open, longProgram(2000), keys);
    for (const k of [short, long]) {
      console.log(
        `a keystroke, ${k.lines.toLocaleString("en")}-line program: median ${k.edited.toFixed(1)} ms to ` +
          `the frame with the letter, ${k.checked.toFixed(1)} ms to the frame with the reports (${k.keys} keys)`,
      );
    }
    const keyRatio = long.checked / short.checked;

    // Run on the README's first program.
    const example = readmeExample();
    const runs = await runToResult(open, example.program, example.worlds, loads);
    console.log(
      `Run on the README's first program: its animation's first step drawn after median ` +
        `${runs.start.toFixed(1)} ms of ${loads} (${runs.starts.map((t) => t.toFixed(1)).join(", ")}); its result ` +
        `(at the end of the animation) after ${runs.result.toFixed(1)} ms; the strip at the end after ${runs.end.toFixed(1)} ms`,
    );

    // The first steps of the long run, from Step.
    let steps = "";
    const first = [],
      whole = [];
    {
      const { page } = await open();
      await setUp(page, sort, world);
      // From the click's event to the frame drawn after the label shows
      // the first step, and all the steps.
      await page.evaluate(() => {
        let clicked = 0;
        document.getElementById("step").addEventListener(
          "click",
          (event) => {
            clicked = event.timeStamp;
            window.stepTimes = {};
          },
          true,
        );
        const label = document.getElementById("step-label");
        new MutationObserver(() => {
          const times = window.stepTimes;
          if (!times) return;
          for (const [key, pattern] of [
            ["first", /^step 1 of/],
            ["whole", /^step 1 of [\d,]+$/],
          ]) {
            if (times[key] || !pattern.test(label.textContent)) continue;
            times[key] = -1;
            requestAnimationFrame(() => {
              times[key] = performance.now() - clicked;
            });
          }
        }).observe(label, { childList: true, characterData: true, subtree: true });
      });
      for (let load = 0; load < loads; load++) {
        await page.evaluate((w) => playground.setWorlds(w), world + (load % 2 ? " " : "")); // puts the last run away
        await page.click("#step");
        await page.waitForFunction(() => window.stepTimes && window.stepTimes.whole > 0, {
          timeout: 120000,
          polling: 20,
        });
        const times = await page.evaluate(() => window.stepTimes);
        first.push(times.first);
        whole.push(times.whole);
        steps = await page.$eval("#step-label", (e) => e.textContent.replace(/^step 1 of /, ""));
      }
      const list = (values) => values.map((t) => Math.round(t)).join(", ");
      console.log(
        `traced run of ${steps} steps: first step shown after median ${ms(median(first))} of ${loads} ` +
          `(${list(first)}); every step after ${ms(median(whole))} (${list(whole)})`,
      );
      for (const speed of ["100", "100000"]) {
        await page.evaluate(() => playground.goTo(0));
        await page.select("#speed", speed);
        const drawn = await page.evaluate(async () => {
          let frames = 0;
          const observer = new MutationObserver(() => frames++);
          observer.observe(document.getElementById("step-label"), {
            childList: true,
            characterData: true,
            subtree: true,
          });
          document.getElementById("play").click();
          await new Promise((resolve) => setTimeout(resolve, 3000));
          document.getElementById("play").click();
          observer.disconnect();
          return frames / 3;
        });
        console.log(
          `playing at ${Number(speed).toLocaleString("en")} steps/s: ${drawn.toFixed(1)} frames drawn a second`,
        );
      }
      await page.close();
    }

    // Long tasks: each scene in a fresh page.
    const stdin = path.join(work, "world.txt");
    fs.writeFileSync(stdin, world);
    const traceFile = traceOf(dodar, path.join(REPO, "examples", "bubble_sort.kog"), stdin, work);
    const scenes = {
      "watched (Run, Step, Play, To the end)": async (page) => {
        await page.click("#run");
        await waitLabel(page, /, the end$/);
        await page.waitForFunction(() => !document.getElementById("run").disabled, { timeout: 120000 });
        await page.click("#step");
        await playThrough(page);
      },
      "loaded (its trace opened)": async (page) => {
        const input = await page.$("#open-file");
        await input.uploadFile(traceFile);
        await waitLabel(page, /^step 0 of [\d,]+$/);
      },
      "stepped (Step, Step, Play, To the end)": async (page) => {
        await page.click("#step");
        await waitLabel(page, /^step 1 of [\d,]+$/);
        await page.click("#step");
        await playThrough(page);
      },
    };
    const longTasks = [];
    for (const [scene, act] of Object.entries(scenes)) {
      const { page } = await open();
      await setUp(page, sort, world);
      await watchLongTasks(page);
      const found = await longTasksOf(page, () => act(page), profile);
      await page.close();
      longTasks.push([scene, found]);
      console.log(
        `long tasks (50 ms or more), ${scene}: ${found.tasks.map((t) => ms(t.duration)).join(", ") || "none"}`,
      );
      if (found.trace) for (const line of attribute(found.trace, profileOver)) console.log("  " + line);
    }

    for (const [scene, found] of longTasks) {
      // The API reports the tasks of 50 ms and more only.
      figures.push([
        `longest task, ${steps}-step run ${scene}`,
        found.longest ? ms(found.longest) : "under 50 ms",
        `at most ${LONG_TASK_MS} ms`,
        found.longest <= LONG_TASK_MS,
      ]);
      figures.push([`tasks over ${LONG_TASK_MS} ms, ${scene}`, String(found.over), "none", found.over === 0]);
    }
    figures.push([
      `first step shown after Step, ${steps}-step run`,
      ms(median(first)),
      "at most 500 ms",
      median(first) <= 500,
    ]);
    figures.push([
      "Run to its animation's first step drawn, README's first program",
      ms(runs.start),
      "at most 100 ms",
      runs.start <= 100,
    ]);
    figures.push([
      `time of a keystroke, ${long.lines.toLocaleString("en")} lines against ${short.lines}`,
      `${keyRatio.toFixed(2)} (${long.checked.toFixed(1)} / ${short.checked.toFixed(1)} ms)`,
      "at most 1.2",
      keyRatio <= 1.2,
    ]);

    const cores = os.cpus().length;
    console.log(
      `\nOn ${new Date().toISOString().slice(0, 10)} (${cores} cores, load average ` +
        `${os.loadavg()[0].toFixed(1)}; medians of ${loads}${slowdown > 1 ? `; the pages' CPU ${slowdown}x slower` : ""}` +
        `${profile ? "; the page unminified, traced" : ""}):\n`,
    );
    console.log("| figure | measured | target | |");
    console.log("|---|---|---|---|");
    for (const [what, figure, target, passed] of figures)
      console.log(`| ${what} | ${figure} | ${target} | ${passed ? "pass" : "fail"} |`);
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
