#!/usr/bin/env node
// The class report page (dodar --test --format=html) in a real browser,
// opened from disk with every request outside it refused and its own
// content policy in force: it must fit a phone's width, pass axe-core at
// both widths, sort its tables by mouse and keyboard, and open a failure's
// link in the playground page with that program and that world.
//
// Usage: node tests/class_report/class_report_browser_test.js --dodar build/dodar
//        [--page build-wasm/zevarev-playground.html] [--screenshots FOLDER] [--skip-if-missing]
// (after `npm ci` in tests/browser, whose puppeteer-core and axe-core this
// uses; chromium at /usr/bin/chromium or $CHROMIUM. With --skip-if-missing,
// a machine without them or without the playground page skips the test:
// status 77.)
"use strict";

const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// Read before the browser helper, which needs the npm packages, is loaded.
function option(name) {
  const at = process.argv.indexOf(name);
  return at === -1 ? null : process.argv[at + 1];
}

const REPO = path.resolve(__dirname, "..", "..");
const browserTests = path.join(REPO, "tests", "browser");
const pageFile = path.resolve(option("--page") || path.join(REPO, "build-wasm", "zevarev-playground.html"));
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
if (
  process.argv.includes("--skip-if-missing") &&
  (!fs.existsSync(path.join(browserTests, "node_modules", "puppeteer-core")) ||
    !fs.existsSync(chromium) ||
    !fs.existsSync(pageFile))
) {
  console.log(
    "skipped: needs chromium, `npm ci` in tests/browser and the playground page (bash .ci/playground makes all three)",
  );
  process.exit(77);
}
const { launchBrowser, openPage, tally, axeViolations } = require("../browser/browser");

const dodar = path.resolve(option("--dodar") || path.join(REPO, "build", "dodar"));
const screenshots = option("--screenshots");
const example = (name) => path.join(REPO, "examples", name);

const counts = tally();
const check = counts.check;

/** The programs' names down the programs table, as it is sorted now. */
const programOrder = (page) =>
  page.$$eval("#programs ~ .scroll tbody th", (cells) => cells.map((cell) => cell.textContent));

/** A class: the model twice, a program that fails two cases, one under a
 * name of markup, one that does not compile; its report, written in `work`. */
function writeReport(work) {
  const programs = {
    "anna.kog": fs.readFileSync(example("shift_right.kog")),
    "ben.kog": fs.readFileSync(example("shift_right.kog")),
    "carl.kog": fs.readFileSync(example("hello.kog")),
    '<b>dora<i> & "co".kog': fs.readFileSync(example("hello.kog")),
    "emil.kog": "state main { call nothing_of_that_name; }\n",
  };
  for (const [name, text] of Object.entries(programs)) fs.writeFileSync(path.join(work, name), text);
  fs.copyFileSync(example("shift_right.cases"), path.join(work, "class.cases"));
  const done = spawnSync(
    dodar,
    ["--test", "class.cases", "--format=html", `--playground=file://${pageFile}`, ...Object.keys(programs)],
    { cwd: work },
  );
  check("the check's status: some program fails", done.status, 1);
  fs.writeFileSync(path.join(work, "report.html"), done.stdout);
  return { programs, report: path.join(work, "report.html") };
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-class-report-test-"));
  const { browser, close } = await launchBrowser();
  try {
    const { programs, report } = writeReport(work);
    for (const [width, height] of [
      [390, 844],
      [1400, 900],
    ]) {
      const { page, problems } = await openPage(browser, "file://" + report, { width, height });
      await page.evaluate(() => {
        for (const details of document.querySelectorAll("details")) details.open = true;
      });
      check(
        `at ${width} px: the page never scrolls sideways`,
        await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth),
        true,
      );
      check(`at ${width} px: axe-core`, await axeViolations(page), []);
      if (screenshots)
        await page.screenshot({ path: path.join(screenshots, `class-report-${width}.png`), fullPage: true });
      check(`at ${width} px: no request outside the page, no error`, problems, []);
      await page.close();
    }

    // Sorting, under the page's own policy: by points (most first, then
    // fewest), by name, and from the keyboard.
    {
      const { page, problems } = await openPage(browser, "file://" + report);
      const points = await page.$("#programs ~ .scroll thead th:nth-child(2) button");
      await points.click();
      check("sorted by points, most first", await programOrder(page), [
        "anna.kog",
        "ben.kog",
        "carl.kog",
        '<b>dora<i> & "co".kog',
        "emil.kog",
      ]);
      check(
        "...which the header says",
        await page.$eval("#programs ~ .scroll thead th:nth-child(2)", (th) => th.getAttribute("aria-sort")),
        "descending",
      );
      await points.click();
      check("sorted by points, fewest first (ties as they came)", await programOrder(page), [
        "emil.kog",
        "carl.kog",
        '<b>dora<i> & "co".kog',
        "anna.kog",
        "ben.kog",
      ]);
      await page.focus("#programs ~ .scroll thead th:nth-child(1) button");
      await page.keyboard.press("Enter");
      check("sorted by name from the keyboard", await programOrder(page), [
        '<b>dora<i> & "co".kog',
        "anna.kog",
        "ben.kog",
        "carl.kog",
        "emil.kog",
      ]);
      check(
        "...and told to a screen reader",
        await page.$eval("#sort-status", (p) => p.textContent),
        "Points and cases passed of each program (a column's name sorts by it): sorted by Program, ascending",
      );
      await page.click("#cases ~ .scroll thead th:nth-child(3) button");
      check(
        "the cases sorted by programs passing, most first",
        await page.$$eval("#cases ~ .scroll tbody th", (cells) => cells.slice(0, 2).map((c) => c.textContent)),
        ["a single rock", "at the end"],
      );
      check("sorting: no error", problems, []);

      // A failure's link opens the playground with that program and world.
      await page.click("a[href='#p2']");
      check(
        "a program's row opens its failures",
        await page
          .waitForFunction(() => document.querySelector("#p2 details").open, { timeout: 5000 })
          .then(
            () => true,
            () => false,
          ),
        true,
      );
      const link = await page.$("#p2 a.open");
      let timer;
      const opened = new Promise((resolve, reject) => {
        browser.once("targetcreated", resolve);
        timer = setTimeout(() => reject(new Error("the link opened no page")), 30000);
      });
      await link.click();
      const playground = await (await opened).page();
      clearTimeout(timer);
      await playground.waitForSelector("body[data-ready]", { timeout: 30000 });
      const world = execFileSync(dodar, ["--test", "class.cases", "--world", "three rocks"], {
        cwd: work,
        encoding: "utf8",
      });
      check(
        "the playground opens with the program, its name and the case's world",
        await playground.evaluate(() => [playground.program(), playground.name(), playground.worlds()]),
        [String(programs["carl.kog"]), "carl.kog", world],
      );
      await playground.close();
      await page.close();
    }
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`class report in a browser: ${counts.passed} passed, ${counts.failed} failed`);
  process.exitCode = counts.failed ? 1 : 0;
}

main().catch((error) => {
  console.log(error);
  process.exitCode = 1;
});
