// Opening the playground page for its test and benchmark, in the headless
// chromium of the viewer's tests (tests/viewer: `npm ci` there).
"use strict";

// The browser and the npm packages are those of the viewer's tests.
const viewer = require("../viewer/browser");

/** The page at `file` (a path, or a file: address with its link), in
 * `browser` (or a context of it), ready to use. */
function openPage(browser, file, width = 1400, height = 900) {
  return viewer.openPage(browser, file.startsWith("file:") ? file : "file://" + file,
    { width, height, ready: "body[data-ready]" });
}

module.exports = { REPO: viewer.REPO, launchBrowser: viewer.launchBrowser, openPage };
