#!/usr/bin/env node
// How long the viewer takes to load a trace of about a million steps, in
// Debian's chromium headless, and how quickly it then jumps across the run.
//
// The trace is real: the bubble sort of examples/ sorts the first rocks of
// a 10,000-cell world (the row ends at the first empty cell), with
// ZEVAREV_TRACE=1. Each load opens a fresh page, gives it the program and
// the trace through the file picker and waits for the first step to show.
//
//   node bench/viewer_load.js --dodar build/dodar [--rocks 280] [--loads 5]
// (after `npm ci` in tests/viewer, whose puppeteer-core this uses)
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { REPO, launchBrowser, openViewer, rowWorld, traceOf } = require("../tests/viewer/browser");

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at === -1 ? fallback : process.argv[at + 1];
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const dodar = path.resolve(option("--dodar", path.join(REPO, "build", "dodar")));
  const rocks = Number(option("--rocks", "280"));
  const loads = Number(option("--loads", "5"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-viewer-bench-"));
  const { browser, close } = await launchBrowser();
  try {
    const stdin = path.join(work, "world.txt");
    fs.writeFileSync(stdin, rowWorld(10000, rocks));
    const trace = traceOf(dodar, path.join(REPO, "examples", "bubble_sort.kog"), stdin, work);
    const program = path.join(work, "bubble_sort.kog");
    const bytes = fs.statSync(trace).size;

    const parse = [], ready = [], jump = [], heap = [];  // heap: bytes of the step arrays
    let steps = 0;
    for (let load = 0; load < loads; load++) {
      const { page } = await openViewer(browser);
      const input = await page.$("#file-input");
      const started = Date.now();
      await input.uploadFile(program, trace);
      await page.waitForFunction(() => document.body.classList.contains("has-trace") &&
        document.getElementById("loaded").textContent.includes(".trace"), { timeout: 120000 });
      ready.push(Date.now() - started);
      parse.push(Number(await page.evaluate(() => document.body.dataset.loadMs)));
      steps = Number(await page.evaluate(() => document.body.dataset.steps));
      // From the first step to the last and back, as the slider does.
      jump.push(await page.evaluate(() => {
        const slider = document.getElementById("slider");
        const t0 = performance.now();
        for (const value of [slider.max, "0", slider.max, "0"]) {
          slider.value = value;
          slider.dispatchEvent(new Event("input"));
        }
        return (performance.now() - t0) / 4;
      }));
      heap.push(await page.evaluate(() => Object.values(view.trace)
        .filter((value) => ArrayBuffer.isView(value))
        .reduce((sum, array) => sum + array.byteLength, 0)));
      await page.close();
    }
    console.log(`trace: ${steps.toLocaleString("en")} steps of a 10,000-cell world, ` +
      `${(bytes / 1e6).toFixed(1)} MB (${(bytes / steps).toFixed(1)} bytes a step)`);
    console.log(`load, from the file picker to the first step shown: median ${median(ready)} ms ` +
      `of ${loads} (${ready.join(", ")})`);
    console.log(`  of which parsing into typed arrays: median ${median(parse).toFixed(0)} ms`);
    console.log(`jump between the first and the last step: median ${median(jump).toFixed(1)} ms`);
    console.log(`typed arrays of the steps: ${(median(heap) / 1e6).toFixed(0)} MB`);
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
