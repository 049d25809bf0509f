// Starting Debian's chromium headless for the tests and benchmarks of the
// playground and the class report, and making traces to open in the
// playground: puppeteer-core drives the system browser and downloads none.
"use strict";

const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const REPO = path.resolve(__dirname, "..", "..");

/** A headless chromium with a profile of its own, removed by `close`. */
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      `--user-data-dir=${profile}`,
    ],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** A page at the address `address` (file:), at a size between a laptop and
 * a projector unless told; it must need nothing from any network: requests
 * other than file:, blob: and data: fail and are counted as problems, as
 * are the page's errors. With `ready`, waits for that selector;
 * `prepare(page)` is awaited before the page loads. */
async function openPage(browser, address, { width = 1400, height = 900, ready = null, prepare = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  if (prepare) await prepare(page);
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (/^(file|blob|data):/.test(request.url())) request.continue();
    else {
      problems.push(`request to ${request.url()}`);
      request.abort();
    }
  });
  await page.goto(address);
  if (ready) await page.waitForSelector(ready, { timeout: 30000 });
  return { page, problems };
}

/** The input of one world of `cells` random rocks from 1 to 999 but for an
 * empty cell at `rocks`: the row to sort ends there. */
function rowWorld(cells, rocks) {
  let seed = 17;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return 1 + (seed % 999);
  };
  const values = [];
  for (let i = 0; i < cells; i++) values.push(i === rocks ? 0 : random());
  return `1\n${cells}\n${values.join(" ")}\n`;
}

/** Compiles `source` (a .kog file) with dodar in `dir` and runs it on
 * `stdinPath` with the trace on; returns the trace's path. */
function traceOf(dodar, source, stdinPath, dir) {
  const name = path.basename(source, ".kog");
  fs.copyFileSync(source, path.join(dir, name + ".kog"));
  execFileSync(dodar, [name + ".kog"], { cwd: dir, stdio: "inherit" });
  const traced = spawnSync(path.join(dir, name), [], {
    cwd: dir,
    input: fs.readFileSync(stdinPath),
    env: { ...process.env, ZEVAREV_TRACE: "1" },
    maxBuffer: 1 << 30,
  });
  const tracePath = path.join(dir, name + ".trace");
  fs.writeFileSync(tracePath, traced.stderr);
  return tracePath;
}

/** The value after `name` on the command line, or null. */
function option(name) {
  const at = process.argv.indexOf(name);
  return at === -1 ? null : process.argv[at + 1];
}

/** A count of checks: `check(what, actual, expected)` compares the two as
 * JSON and prints what differs; `passed` and `failed` count them. */
function tally() {
  const counts = {
    passed: 0,
    failed: 0,
    check(what, actual, expected) {
      const a = JSON.stringify(actual);
      const e = JSON.stringify(expected);
      if (a === e) {
        counts.passed++;
      } else {
        counts.failed++;
        console.log(`FAILED  ${what}\n  expected ${e}\n  actual   ${a}`);
      }
    },
  };
  return counts;
}

/** Violations axe-core finds in the page as it stands, each as its rule and
 * its first places; only the serious and critical ones with `seriousOnly`.
 * The script runs from outside the page, which a page's own content policy
 * would otherwise refuse. */
async function axeViolations(page, { seriousOnly = false } = {}) {
  if (!(await page.evaluate(() => typeof axe !== "undefined"))) {
    await page.evaluate(fs.readFileSync(require.resolve("axe-core/axe.min.js", { paths: [__dirname] }), "utf8"));
  }
  return page.evaluate(async (seriousOnly) => {
    const result = await axe.run(document, { resultTypes: ["violations"] });
    return result.violations
      .filter((v) => !seriousOnly || v.impact === "serious" || v.impact === "critical")
      .map(
        (v) =>
          `${v.id}: ${v.nodes
            .map((n) => n.target.join(" "))
            .slice(0, 3)
            .join(", ")}`,
      );
  }, seriousOnly);
}

module.exports = { REPO, launchBrowser, openPage, rowWorld, traceOf, option, tally, axeViolations };
