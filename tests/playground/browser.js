// Opening the playground page for its test and benchmark, in the headless
// chromium of the viewer's tests (tests/viewer: `npm ci` there).
"use strict";

// The browser and the npm packages are those of the viewer's tests.
const { REPO, launchBrowser } = require("../viewer/browser");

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
