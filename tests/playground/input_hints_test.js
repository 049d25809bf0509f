#!/usr/bin/env node
// The worlds' input hints on the page, for each slip that beginners make
// with the simulator's input: beside the worlds' text and at the world the
// report names, the hint that `dodar --run --hints` prints, code in
// monospace; the cell the report names counted as it counts them, from 1;
// and the note on words a run never reads. At a laptop's size and a phone's.
//
// Usage: node tests/playground/input_hints_test.js --dodar build/dodar
//        [--page build-wasm/zevarev-playground.html] [--screenshots FOLDER]
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { REPO, launchBrowser, openPage, option, tally } = require("./browser");

const dodar = path.resolve(option("--dodar") || path.join(REPO, "build", "dodar"));
const pageFile = path.resolve(option("--page") || path.join(REPO, "build-wasm", "zevarev-playground.html"));
const screenshots = option("--screenshots");

const counts = tally();
const check = counts.check;

// The slips: only cells and no count, a count of 0 before a world, the
// count line left out, "-" copied from the output, a size short of the
// cells, numbers after the last world, and a world on several lines (which
// reads well and has nothing to say).
const SLIPS = [
  ["only cells", "3 1 2\n"],
  ["a count of 0", "0 5 0\n"],
  ["no count line", "3 1 0 2\n"],
  ["a dash for an empty cell", "1\n3 1 - 2\n"],
  ["a size larger than the cells", "2\n4 1 0 2\n3 5 0 1\n"],
  ["numbers after the last world", "1\n2 1 0 2\n"],
  ["a world on several lines", "1\n3\n1 0\n2\n"],
];

/** What `dodar --run --hints` says of `stdin` with a program that changes
 * nothing: its report line and its hint, either of them null. */
function native(dir, stdin) {
  const ran = spawnSync(dodar, ["--run", "--hints", "w.kog"], { cwd: dir, input: stdin, encoding: "utf8" });
  const report = /^Input error: .*$/m.exec(ran.stderr);
  const hint = /^ {2}hint: (.*)$/m.exec(ran.stderr);
  // The page shows what stands between backticks as code, without them.
  return {
    report: report ? report[0] : null,
    hint: hint ? hint[1].replace(/`([^`\n]+)`/g, "$1") : null,
    code: hint ? /`/.test(hint[1]) : false,
  };
}

/** What the worlds' panel shows: beside the text, at the world marked, and
 * the cell it names; code as the hints' <code>. */
function shown(page) {
  return page.evaluate(() => {
    const words = (e) => (e ? e.textContent : null);
    const marked = document.querySelector("#world-list li.failed");
    return {
      problem: document.getElementById("worlds-problem").textContent,
      beside: words(document.querySelector("#worlds-hint p")),
      code: Array.from(document.querySelectorAll("#worlds-hint code"), (c) => getComputedStyle(c).fontFamily),
      titles: marked ? Array.from(marked.querySelectorAll(".title"), (t) => t.textContent) : [],
      atWorld: words(marked && marked.querySelector(".hint p")),
      missing: words(marked && marked.querySelector(".cells .missing")),
      sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
    };
  });
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-input-hints-"));
  fs.writeFileSync(path.join(work, "w.kog"), "state main {\n  return true;\n}\n");
  const { browser, close } = await launchBrowser();
  try {
    for (const [width, height] of [
      [1400, 900],
      [390, 844],
    ]) {
      const { page, problems } = await openPage(browser, pageFile, width, height);
      for (const [slip, text] of SLIPS) {
        const label = `${slip} at ${width} px`;
        await page.evaluate((t) => {
          const area = document.getElementById("worlds-text");
          area.value = t;
          area.dispatchEvent(new Event("input"));
        }, text);
        const said = native(work, text);
        const seen = await shown(page);
        if (said.report) {
          const [, world] = /world (\d+)/.exec(said.report) || [];
          const cell = /expected cell (\d+)/.exec(said.report);
          check(`${label}: the report beside the text`, seen.problem.startsWith(said.report), true);
          check(`${label}: its hint beside the text`, seen.beside, `Hint: ${said.hint}`);
          check(`${label}: the world marked and its report`, seen.titles.slice(1), world ? [said.report] : []);
          check(`${label}: the hint at the world`, seen.atWorld, world ? `Hint: ${said.hint}` : null);
          check(`${label}: the cell named, counted from 1`, seen.missing, cell ? `cell ${cell[1]}?` : null);
        } else {
          check(`${label}: no report`, [seen.problem, seen.titles], ["", []]);
          check(`${label}: the note beside the text`, seen.beside, said.hint ? `Note: ${said.hint}` : null);
        }
        if (said.code) {
          check(`${label}: code in monospace`, seen.code.length > 0 && seen.code.every((f) => /mono/i.test(f)), true);
        }
        check(`${label}: nothing scrolls sideways`, seen.sideways, false);
        if (screenshots) {
          fs.mkdirSync(screenshots, { recursive: true });
          const card = await page.$("#worlds-card");
          await card.screenshot({ path: path.join(screenshots, `${slip.replace(/\W+/g, "-")}-${width}.png`) });
        }
      }
      check(`the page at ${width} px: no problems`, problems, []);
      await page.close();
    }
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`input hints: ${counts.passed} passed, ${counts.failed} failed`);
  process.exitCode = counts.failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
