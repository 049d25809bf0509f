// Opening the playground page for its test and benchmark, in the headless
// chromium of the browser tests (tests/browser: `npm ci` there).
"use strict";

// The browser and the npm packages are those of tests/browser.
const shared = require("../browser/browser");

/** The page at `file` (a path, or a file: address with its link), in
 * `browser` (or a context of it), ready to use. */
function openPage(browser, file, width = 1400, height = 900) {
  return shared.openPage(browser, file.startsWith("file:") ? file : "file://" + file,
    { width, height, ready: "body[data-ready]" });
}

module.exports = { REPO: shared.REPO, launchBrowser: shared.launchBrowser, openPage };
