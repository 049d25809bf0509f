// Starting Debian's chromium headless for the playground's test and
// benchmark: puppeteer-core drives the system browser and downloads none.
"use strict";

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
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      `--user-data-dir=${profile}`],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** The page at `file` (a path, or a file: address with its link), in
 * `browser` (or a context of it), ready; requests outside file: addresses
 * and the page's own blob: worker are refused and counted as problems. */
async function openPage(browser, file, width = 1400, height = 900) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => { if (message.type() === "error") problems.push(message.text()); });
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (/^(file|blob|data):/.test(request.url())) request.continue();
    else { problems.push(`request to ${request.url()}`); request.abort(); }
  });
  await page.goto(file.startsWith("file:") ? file : "file://" + file);
  await page.waitForSelector("body[data-ready]", { timeout: 30000 });
  return { page, problems };
}

module.exports = { REPO, launchBrowser, openPage };
