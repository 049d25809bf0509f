// The lessons of the playground page in a real browser, as a student meets
// them: the first screen, the first three exercises solved with the palette
// and Check, the first one by keyboard alone, the verdicts and the goal
// drawn, the narration of a step and the strip's cells, progress kept over
// a reload, packs opened from a link and from a file, at a desk and on a
// phone. Each part runs in a browser context of its own, as a first visit.
// Called by playground_test.js with its browser and `check`.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { openPage, reloadPage, axeViolations } = require("./browser");

const text = (page, selector) => page.$eval(selector, (e) => e.innerText.trim());
/** The sign of an exercise solved, or null while it is not shown. */
const solvedSign = (page) =>
  page.$eval("#lesson-solved", (e) => (e.hidden ? null : e.querySelector(".big").textContent));
const verdict = (page) => page.$$eval("#lesson-verdict p", (ps) => ps.map((p) => p.textContent));

/** Presses a control as the student would: a tap on a phone, a click at a desk. */
async function press(page, selector, touch) {
  if (touch) await page.tap(selector);
  else await page.click(selector);
}

/** The palette's button for `label`. */
async function paletteButton(page, label) {
  const buttons = await page.$$("#palette-list button");
  for (const b of buttons) if ((await b.$eval("code", (c) => c.textContent)) === label) return b;
  throw new Error(`no palette button ${label}`);
}

/** Check, and the verdict once it is there. */
async function checkProgram(page, touch) {
  await press(page, "#lesson-check", touch);
  await page.waitForFunction(() => {
    const first = document.querySelector("#lesson-verdict p");
    return first && first.textContent !== "Checking…";
  });
  return verdict(page);
}

/** Violations axe-core rates serious or critical in the page as it stands. */
/** Exercises 1 to 3 of the first course, from the first screen, with the
 * palette and Check; then the goal, the hints, a step said aloud, the
 * strip's cells, the phone's layout, and a reload. */
async function firstThree(browser, pageFile, check, width, height, touch) {
  const context = await browser.createBrowserContext();
  const { page, problems } = await openPage(context, pageFile, width, height, { firstVisit: true, touch });
  const at = `${width} px`;
  check(
    `${at}: the first screen says what the robot is and offers two ways`,
    await page.evaluate(() => [
      document.getElementById("welcome").open,
      document.getElementById("welcome-title").textContent,
      [...document.querySelectorAll("#welcome button")].map((b) => b.textContent),
    ]),
    [true, "Meet the robot", ["Start the first lesson", "Just play"]],
  );
  await press(page, "#welcome-start", touch);
  check(
    `${at}: the first lesson opens with its task, the code in monospace`,
    await page.evaluate(() => [
      document.getElementById("welcome").open,
      document.getElementById("lesson-title").textContent,
      document.getElementById("lesson-course").textContent,
      [...document.querySelectorAll("#lesson-task code")]
        .map((c) => /monospace/.test(getComputedStyle(c).fontFamily))
        .every(Boolean),
      playground.program(),
    ]),
    [false, "One step", "A first hour with the robot · lesson 1 of 16", true, "state main {\n    return true;\n}\n"],
  );
  // The goal: the visible world drawn at its start and its end, the robot
  // over cell 0 and then over cell 1; the hidden world not drawn.
  check(
    `${at}: the goal is drawn beside the world`,
    await page.evaluate(() =>
      [...document.querySelectorAll("#lesson-goals li")].map((li) => [
        li.querySelector(".goal-name").textContent,
        [...li.querySelectorAll(".goal-row")].map((row) => [
          row.querySelector(".goal-label").textContent,
          [...row.querySelectorAll(".goal-slot")].findIndex((s) => s.querySelector(".goal-bot.here")),
        ]),
        li.querySelector(".goal-words").textContent,
      ]),
    ),
    [
      [
        "an empty strip",
        [
          ["Start", 0],
          ["Goal", 1],
        ],
        "At the start: no rock; the robot stands on cell 0. At the end: no rock on the strip. The robot stands on cell 1.",
      ],
    ],
  );
  check(`${at}: Check before any change: what fails, the world not shown counted`, await checkProgram(page, touch), [
    "0 of 2 worlds pass.",
    "✗ an empty strip: the robot should stand on cell 1, but stands on cell 0.",
    "1 more world, not shown, does not pass yet.",
  ]);
  await press(page, "#lesson-hint", touch);
  check(
    `${at}: a hint, one at a time`,
    [await page.$$eval("#lesson-hints li", (l) => l.map((e) => e.textContent)), await text(page, "#lesson-hint")],
    [["Write call move_right; on its own line, before return true;."], "Show another hint"],
  );

  // Exercise 1: the palette writes the line at the cursor, after the
  // state's first line; Check says it is solved.
  await (touch ? (await paletteButton(page, "move_right")).tap() : (await paletteButton(page, "move_right")).click());
  check(
    `${at}: the palette writes at the cursor, indented`,
    await page.evaluate(() => playground.program()),
    "state main {\n    call move_right;\n    return true;\n}\n",
  );
  check(`${at}: the stale verdict says so`, await page.$eval("#lesson-stale", (e) => !e.hidden), true);
  check(
    `${at}: exercise 1 solved`,
    [await checkProgram(page, touch), await solvedSign(page), await text(page, "#lesson-next")],
    [
      ["All 2 worlds pass.", "✓ an empty strip: passes.", "1 more world, not shown, passes."],
      "Solved!",
      "Next: Three steps",
    ],
  );

  // A step said in one sentence; the strip's cells named and reached by
  // the arrow keys.
  await press(page, "#step", touch);
  await page
    .waitForFunction(() => document.getElementById("announce").textContent.startsWith("Step 1"), { timeout: 3000 })
    .catch(() => {});
  check(
    `${at}: a step is said in one sentence`,
    await text(page, "#announce"),
    "Step 1, line 2: move right. The state main answered true. The robot is on cell 1; both its grippers are empty. " +
      "That was the last step of world 1.",
  );
  await page.focus('#strip [tabindex="0"]');
  const cells = [await page.evaluate(() => document.activeElement.getAttribute("aria-label"))];
  await page.keyboard.press("ArrowRight");
  cells.push(await page.evaluate(() => document.activeElement.getAttribute("aria-label")));
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  cells.push(await page.evaluate(() => document.activeElement.getAttribute("aria-label")));
  check(`${at}: the strip's cells take the focus, named, the arrows going between them`, cells, [
    "Cell 1: empty, the robot is here",
    "Cell 2: empty",
    "Cell 0: empty",
  ]);

  // Exercises 2 and 3, from Next: each opens with its starter.
  await press(page, "#lesson-next", touch);
  check(
    `${at}: Next opens exercise 2 with its starter`,
    [
      await text(page, "#lesson-title"),
      await page.evaluate(() => playground.program()),
      await page.$$eval("#lesson-verdict p", (p) => p.length),
    ],
    ["Three steps", "state main {\n    call move_right;\n    return true;\n}\n", 0],
  );
  for (let i = 0; i < 2; i++)
    await (touch ? (await paletteButton(page, "move_right")).tap() : (await paletteButton(page, "move_right")).click());
  await checkProgram(page, touch);
  check(`${at}: exercise 2 solved`, await solvedSign(page), "Solved!");
  await press(page, "#lesson-next", touch);
  check(`${at}: exercise 3 opens`, await text(page, "#lesson-title"), "To the left");
  for (let i = 0; i < 2; i++)
    await (touch ? (await paletteButton(page, "move_left")).tap() : (await paletteButton(page, "move_left")).click());
  await checkProgram(page, touch);
  check(`${at}: exercise 3 solved`, await solvedSign(page), "Solved!");
  check(`${at}: the lesson view: axe-core finds nothing serious`, await axeViolations(page, { seriousOnly: true }), []);
  if (touch) {
    check(
      `${at}: nothing scrolls sideways, every tap target 24 px or more`,
      await page.evaluate(() => [
        document.documentElement.scrollWidth > document.documentElement.clientWidth,
        [
          ...document.querySelectorAll(
            "button, summary, select, input:not([type=checkbox]):not([type=file]), label:has(input[type=checkbox])",
          ),
        ]
          .filter((e) => e.offsetParent !== null && !e.closest(".cm-editor"))
          .filter((e) => {
            const r = e.getBoundingClientRect();
            return r.width < 24 || r.height < 24;
          })
          .map((e) => e.id || e.textContent.trim().slice(0, 20)),
      ]),
      [false, []],
    );
  }

  // A reload: the three solved, the last one open again, each program kept.
  await reloadPage(page);
  check(
    `${at}: progress survives a reload`,
    [
      await page.evaluate(() => document.getElementById("welcome").open),
      await text(page, "#lesson-title"),
      await page.$eval("#lesson-list-summary", (e) => e.textContent),
      await page.$$eval("#lesson-list .lesson-link.solved", (l) => l.map((b) => b.textContent)),
    ],
    [
      false,
      "To the left",
      "All lessons: 3 of 16 solved",
      ["✓One step, solved", "✓Three steps, solved", "✓To the left, solved"],
    ],
  );
  await page.click("#lesson-list-box summary");
  await press(page, "#lesson-list li:nth-child(1) button", touch);
  check(
    `${at}: an exercise opened again has the program left in it`,
    [await text(page, "#lesson-title"), await page.evaluate(() => playground.program())],
    ["One step", "state main {\n    call move_right;\n    return true;\n}\n"],
  );
  check(`${at} lessons: nothing failed`, problems, []);
  await context.close();
}

/** Exercise 1 with the keyboard alone: Enter on the first screen, Tab to
 * the program, typing, Esc and Tab on to Run, which checks the lesson too,
 * then Shift+Tab back to Next. */
async function byKeyboard(browser, pageFile, check) {
  const context = await browser.createBrowserContext();
  const { page, problems } = await openPage(context, pageFile, 1400, 900, { firstVisit: true });
  const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.classList[0]);
  const tabTo = async (id, shift = false) => {
    for (let i = 0; i < 40 && (await focused()) !== id; i++) {
      if (shift) await page.keyboard.down("Shift");
      await page.keyboard.press("Tab");
      if (shift) await page.keyboard.up("Shift");
    }
    return focused();
  };
  check("keyboard: the first screen's first button has the focus", await focused(), "welcome-start");
  await page.keyboard.press("Enter");
  check("keyboard: Tab reaches the program", await tabTo("cm-content"), "cm-content");
  await page.keyboard.press("Enter");
  await page.keyboard.type("call move_right;");
  // A pause, as a person makes: right after a word is typed, Esc closes
  // the suggestions on their way, not the editor's hold on Tab.
  await new Promise((resolve) => setTimeout(resolve, 400));
  await page.keyboard.press("Escape");
  check("keyboard: Esc and Tab go on to Run", await tabTo("run"), "run");
  await page.keyboard.press("Enter");
  await page
    .waitForFunction(() => !document.getElementById("lesson-solved").hidden, { timeout: 10000 })
    .catch(() => {});
  check(
    "keyboard: Run checks the lesson, which is solved",
    [await page.evaluate(() => playground.program()), await solvedSign(page)],
    ["state main {\n    call move_right;\n    return true;\n}\n", "Solved!"],
  );
  check("keyboard: Shift+Tab back to Next", await tabTo("lesson-next", true), "lesson-next");
  await page.keyboard.press("Enter");
  check(
    "keyboard: Next opens exercise 2, its title in focus",
    [await text(page, "#lesson-title"), await focused()],
    ["Three steps", "lesson-title"],
  );
  check("keyboard lesson: nothing failed", problems, []);
  await context.close();
}

/** A pack from a link and from a file, and a link to one exercise of the
 * built-in course; the taps from a pack's link to a verdict counted. */
async function packs(browser, pageFile, check, work) {
  const pack =
    "dodar-pack 1\ntitle: Two steps\n\nexercise: right\ntitle: Right\ntask: Step right.\nstarter:\n| state main {\n|     return true;\n| }\n" +
    "case: empty\nworld: 2 0 0\nfinal: -\nrobot: 1\n\nexercise: left\ntitle: Left\ntask: Step `left`.\nstarter:\n| state main {\n|     return true;\n| }\n" +
    "case: empty\nworld: 2 0 0\nfinal: -\nrobot: -1\nvisibility: hidden\n";
  const encoded = Buffer.from(pack).toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  const context = await browser.createBrowserContext();
  const { page, problems } = await openPage(context, `file://${pageFile}#pack=${encoded}&lesson=left`, 390, 844, {
    firstVisit: true,
    touch: true,
  });
  const ready = await page.evaluate(() => Number(document.body.dataset.readyMs));
  check(
    "a pack's link opens its exercise, no first screen, the link put away",
    await page.evaluate(() => [
      document.getElementById("welcome").open,
      document.getElementById("lesson-title").textContent,
      document.getElementById("lesson-course").textContent,
      location.hash,
      document.querySelectorAll("#lesson-goals li").length,
    ]),
    [false, "Left", "Two steps · lesson 2 of 2", "", 0],
  );
  // One tap to the first verdict, besides typing.
  await page.tap("#lesson-check");
  await page.waitForFunction(() => /pass/.test(document.getElementById("lesson-verdict").textContent));
  check("from a pack's link to a verdict: one tap", await verdict(page), [
    "0 of 1 world passes.",
    "1 more world, not shown, does not pass yet.",
  ]);
  check("with only hidden worlds, no advice about the worlds shown", (await verdict(page)).length, 2);
  await page.goto("about:blank");
  await page.goto(`file://${pageFile}#lesson=carry`);
  await page.waitForSelector("body[data-ready]");
  check("a link to an exercise of the built-in course", await text(page, "#lesson-title"), "Carry a rock");
  const file = path.join(work, "course.pack");
  fs.writeFileSync(file, pack);
  const input = await page.$("#open-file");
  await input.uploadFile(file);
  await page.waitForFunction(() => document.getElementById("lesson-course").textContent.startsWith("Two steps"));
  check("a pack opened from a file, at its first exercise not solved", await text(page, "#lesson-title"), "Right");
  check("packs: nothing failed", problems, []);
  await context.close();
  return ready;
}

async function checkLessons(browser, pageFile, check) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-lessons-test-"));
  try {
    for (const [width, height, touch] of [
      [1400, 900, false],
      [390, 844, true],
    ])
      await firstThree(browser, pageFile, check, width, height, touch);
    await byKeyboard(browser, pageFile, check);
    const ready = await packs(browser, pageFile, check, work);
    console.log(`lessons: a pack's link was ready ${ready} ms after loading`);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

module.exports = { checkLessons };
