// Opening the playground page for its test and benchmark, in the headless
// chromium of the browser tests (tests/browser: `npm ci` there).
"use strict";

// The browser and the npm packages are those of tests/browser.
const shared = require("../browser/browser");

/** The page at `file` (a path, or a file: address with its link), in
 * `browser` (or a context of it), ready to use; past its first screen,
 * which a first visit shows, unless `firstVisit`. With `touch`, as a
 * phone's touch screen. */
function openPage(browser, file, width = 1400, height = 900, { firstVisit = false, touch = false } = {}) {
  const prepare = async (page) => {
    if (touch) await page.setViewport({ width, height, isMobile: true, hasTouch: true });
    if (!firstVisit) {
      await page.evaluateOnNewDocument(() => {
        try {
          localStorage.setItem("dodar-playground:welcomed", "1");
        } catch {
          /* no storage: the screen shows */
        }
      });
    }
  };
  return shared.openPage(browser, file.startsWith("file:") ? file : "file://" + file, {
    width,
    height,
    ready: "body[data-ready]",
    prepare,
  });
}

/** Reloads `page` as a person does, not within the moment after the last
 * change (headless chromium under load may start the new page before the
 * old one's storage has reached it), and waits for it to be ready. */
async function reloadPage(page) {
  await new Promise((resolve) => setTimeout(resolve, 400));
  await page.reload();
  await page.waitForSelector("body[data-ready]");
}

module.exports = {
  REPO: shared.REPO,
  launchBrowser: shared.launchBrowser,
  openPage,
  reloadPage,
  option: shared.option,
  tally: shared.tally,
  axeViolations: shared.axeViolations,
};
