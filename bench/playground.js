#!/usr/bin/env node
// The playground page in Debian's chromium headless: how soon the editor
// is usable and the engine ready when the page is opened from disk, how
// soon the checker's reports show after a keystroke in a 2,000-line
// program, and a traced run of about a million steps: how soon its first step shows (from a first short run) and all of
// its steps (from the whole run, which follows), and how many frames a
// second it draws while playing.
//
// The long run is the bubble sort of examples/ on the first rocks of a
// 10,000-cell world (the row ends at the first empty cell).
//
//   node bench/playground.js [--page build-wasm/zevarev-playground.html] [--loads 5]
//        [--rocks 280] [--keys 20]
// (after `npm ci` in tests/viewer, whose puppeteer-core this uses)
"use strict";

const fs = require("fs");
const path = require("path");
const { REPO, launchBrowser, openPage } = require("../tests/playground/browser");
const { rowWorld } = require("../tests/viewer/browser");

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at === -1 ? fallback : process.argv[at + 1];
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A program of about `lines` lines: states that call the next, each with
 * a then and an else, and comments. */
function longProgram(lines) {
  const states = Math.ceil(lines / 10);
  let text = "";
  for (let i = 0; i < states; i++) {
    const next = i + 1 < states ? `s${i + 1}` : "move_right";
    text += `// State ${i} of ${states}.\nstate ${i === 0 ? "main" : `s${i}`} {\n    call if_empty_left;\n` +
      `    then { call ${next}; }\n    else { call pick_up_right; }\n    call move_left;\n` +
      `    call remember;\n    return true;\n}\n\n`;
  }
  return text;
}

async function main() {
  const pageFile = path.resolve(option("--page", path.join(REPO, "build-wasm", "zevarev-playground.html")));
  const loads = Number(option("--loads", "5"));
  const rocks = Number(option("--rocks", "280"));
  const keys = Number(option("--keys", "20"));
  const { browser, close } = await launchBrowser();
  try {
    // Ready: from the start of the page's load to the editor usable, each
    // load in a fresh page.
    const editor = [], ready = [];
    for (let load = 0; load < loads; load++) {
      const { page } = await openPage(browser, pageFile);
      editor.push(Number(await page.evaluate(() => document.body.dataset.editorMs)));
      ready.push(Number(await page.evaluate(() => document.body.dataset.readyMs)));
      await page.close();
    }
    console.log(`page opened from disk: editor usable after median ${median(editor)} ms of ${loads} ` +
      `(${editor.join(", ")}); checks and runs after ${median(ready)} ms (${ready.join(", ")})`);

    // Reports after a keystroke: a letter typed into a call's name (a new
    // report) and taken back (the report goes), each timed from the key's
    // event to the list changed and to the next frame drawn.
    {
      const { page } = await openPage(browser, pageFile);
      const program = longProgram(2000);
      await page.evaluate((p) => playground.setProgram(p, "long.kog"), program);
      await page.evaluate(() => {
        window.keyTimes = [];
        let down = 0;
        document.addEventListener("keydown", (event) => { down = event.timeStamp; }, true);
        new MutationObserver(() => {
          const changed = performance.now();
          requestAnimationFrame(() => window.keyTimes.push([changed - down, performance.now() - down]));
        }).observe(document.getElementById("check-status"), { childList: true, characterData: true, subtree: true });
      });
      await page.click(".cm-content");
      await page.keyboard.down("Control");
      await page.keyboard.press("End");
      await page.keyboard.up("Control");
      for (let k = 0; k < 4; k++) await page.keyboard.press("ArrowUp");
      await page.keyboard.press("End");
      for (let k = 0; k < 2; k++) await page.keyboard.press("ArrowLeft");   // in "move_left"
      for (let k = 0; k < keys; k++) {
        await page.keyboard.press(k % 2 ? "Backspace" : "x");
        await sleep(150);
      }
      const times = await page.evaluate(() => window.keyTimes);
      const lines = await page.evaluate(() => playground.program().split("\n").length);
      console.log(`reports after a keystroke, ${lines.toLocaleString("en")}-line program: median ` +
        `${median(times.map((t) => t[0])).toFixed(1)} ms to the list, ${median(times.map((t) => t[1])).toFixed(1)} ms ` +
        `to the frame drawn (${times.length} keys)`);
      await page.close();
    }

    // A traced run of about a million steps: Step runs it in the worker,
    // and the first step shows; then Play at 100,000 steps a second.
    {
      const { page } = await openPage(browser, pageFile);
      await page.evaluate((p, w) => { playground.setProgram(p, "bubble_sort.kog"); playground.setWorlds(w); },
        fs.readFileSync(path.join(REPO, "examples", "bubble_sort.kog"), "utf8"), rowWorld(10000, rocks));
      const first = [], whole = [];
      let steps = "";
      for (let load = 0; load < loads; load++) {
        await page.evaluate((w) => playground.setWorlds(w), rowWorld(10000, rocks) + (load % 2 ? " " : ""));   // puts the last run away
        const started = Date.now();
        await page.click("#step");
        await page.waitForFunction(() => document.getElementById("step-label").textContent.startsWith("step 1 of"),
          { timeout: 120000, polling: 5 });
        first.push(Date.now() - started);
        await page.waitForFunction(() => /^step 1 of [\d,]+$/.test(document.getElementById("step-label").textContent),
          { timeout: 120000, polling: 5 });
        whole.push(Date.now() - started);
        steps = await page.$eval("#step-label", (e) => e.textContent.replace(/^step 1 of /, ""));
      }
      console.log(`traced run of ${steps} steps: first step shown after median ${median(first)} ms of ${loads} ` +
        `(${first.join(", ")}); every step after ${median(whole)} ms (${whole.join(", ")})`);
      for (const speed of ["100", "100000"]) {
        await page.evaluate(() => playground.goTo(0));
        await page.select("#speed", speed);
        const drawn = await page.evaluate(async () => {
          let frames = 0;
          const observer = new MutationObserver(() => frames++);
          observer.observe(document.getElementById("step-label"), { childList: true, characterData: true, subtree: true });
          document.getElementById("play").click();
          await new Promise((resolve) => setTimeout(resolve, 3000));
          document.getElementById("play").click();
          observer.disconnect();
          return frames / 3;
        });
        console.log(`playing at ${Number(speed).toLocaleString("en")} steps/s: ${drawn.toFixed(1)} frames drawn a second`);
      }
      await page.close();
    }
  } finally {
    await close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
