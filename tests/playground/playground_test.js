#!/usr/bin/env node
// The playground page in a real browser, opened from disk with every
// request outside the page refused: what it reports and runs must be what
// dodar reports and runs, byte for byte, and it must stay usable on a phone,
// by keyboard and screen reader, and while a long run goes on.
//
// Usage: node tests/playground/playground_test.js --dodar build/dodar
//        [--page build-wasm/zevarev-playground.html] [--screenshot docs/playground.png]
// (after `npm ci` in tests/browser, whose puppeteer-core and axe-core this uses;
// chromium at /usr/bin/chromium or $CHROMIUM)
"use strict";

const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { REPO, launchBrowser, openPage, reloadPage, option, tally, axeViolations } = require("./browser");
const { checkLessons } = require("./lessons_browser");

const dodar = path.resolve(option("--dodar") || path.join(REPO, "build", "dodar"));
const pageFile = path.resolve(option("--page") || path.join(REPO, "build-wasm", "zevarev-playground.html"));
const screenshot = option("--screenshot");
const example = (name) => path.join(REPO, "examples", name);
const read = (file) => fs.readFileSync(file, "utf8");

const counts = tally();
const check = counts.check;

/** What `dodar --run NAME` gives for `program` on `stdin`, run in `dir`. */
function nativeRun(dir, name, program, stdin) {
  fs.writeFileSync(path.join(dir, name), program);
  const done = spawnSync(dodar, ["--run", name], { cwd: dir, input: stdin, encoding: "utf8", maxBuffer: 1 << 28 });
  return { status: done.status, stdout: done.stdout, stderr: done.stderr };
}

/** What `dodar --prove=CELLS [--model=MODEL] NAME` gives for `program` (and
 * `model`, {name, text}), run in `dir`. */
function nativeProve(dir, name, program, cells, model) {
  fs.writeFileSync(path.join(dir, name), program);
  if (model) fs.writeFileSync(path.join(dir, model.name), model.text);
  const args = [`--prove=${cells}`, ...(model ? [`--model=${model.name}`] : []), name];
  // Started by the name a user types: the commands it shows name it so, as
  // the page's engine does.
  const done = spawnSync(dodar, args, { cwd: dir, encoding: "utf8", argv0: "dodar" });
  return { status: done.status, stdout: done.stdout, stderr: done.stderr };
}

/** A program whose every run makes more than 10**levels calls and ends: a
 * proof of it takes long, and from 8 levels meets the call limit. */
function nestedMoves(levels) {
  let text = `state main {\n    call level_${levels};\n    return true;\n}\n`;
  for (let l = levels; l >= 1; l--) {
    const body = l > 1 ? `call level_${l - 1}; `.repeat(10) : "call move_right; call move_left; ".repeat(5);
    text += `state level_${l} {\n    ${body.trim()}\n    return true;\n}\n`;
  }
  return text;
}

const text = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
/** An element's text with each code mark in it between backticks, as dodar
 * writes a hint; installed in the page as window.markedText. */
function markedText(e) {
  return [...e.childNodes]
    .map((n) =>
      n.nodeName === "CODE" ? "`" + n.textContent + "`" : n.nodeType === Node.TEXT_NODE ? n.textContent : markedText(n),
    )
    .join("");
}
const marked = (page, id) => page.$eval(`#${id}`, (e, f) => new Function(`return (${f})`)()(e), markedText.toString());

/** The sections of a golden case (tests/golden/case_file.py has the format):
 * {args, source, stderr, ...}, each a text. */
function caseSections(file) {
  const sections = {};
  let name = null,
    lines = [],
    final = true;
  const finish = () => {
    if (name) sections[name] = lines.join("\n") + (final && lines.length ? "\n" : "");
  };
  for (const line of Buffer.from(fs.readFileSync(file)).toString("utf8").split("\n").slice(0, -1)) {
    const header =
      /^== (exit|run exit) .+$/.exec(line) ||
      /^== (args|setup|gcc|env|source|stdin|stdout|stderr|files|gcc argv|C after prelude|C after prelude without self-include|C without prelude|run stdout|run stderr)( \(no final line feed\))?$/.exec(
        line,
      );
    if (header) {
      finish();
      [name, lines, final] = [header[1], [], !header[2]];
    } else {
      lines.push(line.startsWith("\\") ? line.slice(1) : line);
    }
  }
  finish();
  return sections;
}

/** The hints after "  hint: " in what `dodar --hints` prints. */
const printedHints = (stderr) =>
  stderr
    .split("\n")
    .filter((l) => l.startsWith("  hint: "))
    .map((l) => l.slice(8));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Clicks a button and waits until the page has done what it starts; Run's
 * playing of the robot is skipped to its end. */
async function press(page, id) {
  await page.click(`#${id}`);
  await page.waitForFunction(
    () => document.getElementById("run").disabled === false || !document.getElementById("skip").hidden,
  );
  await page.evaluate(() => {
    const skip = document.getElementById("skip");
    if (!skip.hidden) skip.click();
  });
  await page.waitForFunction(() => document.getElementById("run").disabled === false);
}

/** Replaces the editor's text by typing, as a person does. */
async function typeProgram(page, program) {
  await page.click(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(program);
  // Until the list is that of the whole text, not of a part typed.
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll("#diagnostics li .report")].map((b) => b.textContent).join("") ===
      playground.diagnostics(),
  );
}

/** The contrast of two colours as getComputedStyle gives them ("rgb(r, g, b)"). */
function contrast(a, b) {
  const luminance = (colour) => {
    const [r, g, bl] = colour
      .match(/[\d.]+/g)
      .slice(0, 3)
      .map((v) => Number(v) / 255)
      .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "dodar-playground-test-"));
  const { browser, close } = await launchBrowser();
  try {
    // Typing a program with mistakes: the list under the editor is dodar's
    // standard error for that file, and a click on a report puts the cursor
    // at its line and column.
    {
      const { page, problems } = await openPage(browser, pageFile);
      await page.click("#name", { clickCount: 3 });
      await page.keyboard.type("first.kog");
      const mistaken = "// A first try.\nstate main { call mvoe_right; call walk;\n call move_right; }\n";
      await typeProgram(page, mistaken);
      await page.waitForFunction(() => document.querySelectorAll("#diagnostics li").length > 2);
      // What the editor holds: it indents as one types, and adds no brackets.
      const typed = await page.evaluate(() => playground.program());
      check("the typed program", typed.replace(/\s+/g, " "), mistaken.replace(/\s+/g, " "));
      fs.writeFileSync(path.join(work, "first.kog"), typed);
      const compiled = spawnSync(dodar, ["first.kog"], { cwd: work, encoding: "utf8" });
      const listed = await page.$$eval("#diagnostics li .report", (items) => items.map((b) => b.textContent).join(""));
      check("typed mistakes: the list is dodar's standard error", listed, compiled.stderr);
      check(
        "typed mistakes: diagnostics() is dodar's standard error",
        await page.evaluate(() => playground.diagnostics()),
        compiled.stderr,
      );
      check(
        "typed mistakes: each report is underlined",
        (await page.$$eval(".cm-lintRange-error", (e) => e.length)) >= 3,
        true,
      );
      // The report of the call of walk.
      const reports = await page.$$("#diagnostics li button.report");
      const last = await reports[reports.length - 1].evaluate((b) => b.textContent);
      await reports[reports.length - 1].click();
      check(
        "a click on a report moves the cursor to its place",
        [last.split(":").slice(1, 3), await page.evaluate(() => playground.cursor())],
        [["2", "31"], { line: 2, column: 31 }],
      );

      // Fixed by typing, then run on worlds typed in: the output is the
      // native run's.
      const fixed = "state main { call move_right; call pick_up_left; return true; }\n";
      await typeProgram(page, fixed);
      await page.click("#worlds-text", { clickCount: 3 });
      await page.keyboard.down("Control");
      await page.keyboard.press("a");
      await page.keyboard.up("Control");
      const worlds = "3\n2  0 5\n3  1 2 3\n1  4\n";
      await page.keyboard.type(worlds);
      await page.waitForFunction(() => document.getElementById("check-status").className === "ok");
      check("the fixed program has no report", await page.$$eval("#diagnostics li", (e) => e.length), 0);
      await press(page, "run");
      const native = nativeRun(work, "first.kog", await page.evaluate(() => playground.program()), worlds);
      check("Run shows what dodar --run prints", await text(page, "output"), native.stdout + native.stderr);
      check("the worlds typed are kept as typed", await page.evaluate(() => playground.worlds()), worlds);

      // Cells edited by clicking: world 2's cell 1 becomes rock -7, a cell
      // is inserted after it, and world 1's cell 0 is emptied.
      await page.click("#world-list li:nth-child(2) .cells button:nth-child(2)");
      await page.keyboard.type("-7");
      await page.keyboard.press("Enter");
      await page.click("#cell-add");
      await page.click("#world-list li:nth-child(1) .cells button:nth-child(2)");
      await page.click("#cell-clear");
      check(
        "cells edited by clicking write the worlds' text",
        await page.evaluate(() => playground.worlds()),
        "3\n2  0 0\n4  1 -7 0 3\n1  4\n",
      );

      // State names complete; a reload keeps the program, its name and the worlds.
      await page.click(".cm-content");
      await page.keyboard.down("Control");
      await page.keyboard.press("End");
      await page.keyboard.up("Control");
      await page.keyboard.type("\nstate walk_on { return true; }\n// wal");
      await page.keyboard.down("Control");
      await page.keyboard.press("Space");
      await page.keyboard.up("Control");
      await page.waitForSelector(".cm-tooltip-autocomplete");
      check(
        "state names complete",
        await page
          .$$eval(".cm-tooltip-autocomplete li", (l) => l.map((e) => e.textContent))
          .then((o) => o.some((t) => t.startsWith("walk_on"))),
        true,
      );
      await page.keyboard.press("Escape");

      // Typing key by key as a student does: the editor adds no "}" to the
      // one they type, indents inside braces, and Enter ends the line unless
      // a suggestion was chosen with the arrow keys.
      const typings = [
        [
          "a state, line by line",
          ["state main {", "Enter", "return true;", "Enter", "}"],
          "state main {\n    return true;\n}",
        ],
        [
          "a then inside",
          [
            "state main {",
            "Enter",
            "call if_empty_left;",
            "Enter",
            "then {",
            "Enter",
            "return true;",
            "Enter",
            "}",
            "Enter",
            "return false;",
            "Enter",
            "}",
            "Enter",
          ],
          "state main {\n    call if_empty_left;\n    then {\n        return true;\n    }\n    return false;\n}\n",
        ],
        [
          "Enter with the suggestions open",
          ["state main {", "Enter", "call move_r", "suggestions", "Enter"],
          "state main {\n    call move_r\n    ",
        ],
        [
          "a suggestion chosen with the arrow keys",
          ["state main {", "Enter", "call move_r", "suggestions", "ArrowDown", "Enter", ";"],
          "state main {\n    call move_right;",
        ],
      ];
      for (const [what, keys, expected] of typings) {
        await typeProgram(page, "");
        for (const key of keys) {
          if (key === "suggestions") {
            await page.waitForSelector(".cm-tooltip-autocomplete", { timeout: 3000 }).catch(() => {});
            await sleep(200);
          } else if (/^(Enter|ArrowDown)$/.test(key)) await page.keyboard.press(key);
          else await page.keyboard.type(key);
        }
        check(`typed key by key: ${what}`, await page.evaluate(() => playground.program()), expected);
      }
      await page.waitForFunction(() => document.getElementById("check-status").textContent !== "");
      await typeProgram(page, "");
      for (const key of typings[0][1]) await (key === "Enter" ? page.keyboard.press(key) : page.keyboard.type(key));
      await page
        .waitForFunction(() => document.getElementById("check-status").className === "ok", { timeout: 3000 })
        .catch(() => {});
      check(
        'a state typed with its "}" has no problems',
        [await text(page, "check-status"), await page.evaluate(() => playground.diagnostics())],
        ["No problems: the program is ready to run.", ""],
      );
      await typeProgram(page, "state walk_on { return true; }\n");
      const before = await page.evaluate(() => [playground.program(), playground.name(), playground.worlds()]);
      await reloadPage(page);
      check(
        "a reload loses nothing",
        await page.evaluate(() => [playground.program(), playground.name(), playground.worlds()]),
        before,
      );
      check("no request left the page and nothing failed", problems, []);
      await page.close();
    }

    // Hints, at the width of a phone: under each report the hint dodar
    // --hints gives, its fix made by Apply, and a run's error with its hint.
    {
      const { page, problems } = await openPage(browser, pageFile, 390, 844);
      await typeProgram(page, "state main { call move_rihgt; return true; }");
      await page.waitForFunction(() => document.querySelectorAll("#diagnostics .hint").length > 0);
      await page.evaluate((f) => {
        window.markedText = new Function(`return (${f})`)();
      }, markedText.toString());
      check(
        "a hint's code marks: the names in code, in monospace",
        await page.$$eval("#diagnostics .hint code", (l) =>
          l.map((e) => [e.textContent, /monospace/.test(getComputedStyle(e).fontFamily)]),
        ),
        [
          ["move_right", true],
          ["move_rihgt", true],
        ],
      );
      check(
        "a misspelt call: the report, then its hint",
        await page.$$eval("#diagnostics li", (items) =>
          items.map((li) => [
            li.querySelector(".report").textContent.split("\n")[1].trim(),
            markedText(li.querySelector(".hint p")),
            li.querySelector(".hint button").getAttribute("aria-label"),
            document.getElementById(li.querySelector(".report").getAttribute("aria-describedby")) ===
              li.querySelector(".hint p"),
          ]),
        ),
        [
          [
            "State 'move_rihgt' not declared.",
            "Hint: did you mean `move_right`? It is a builtin operation; `move_rihgt` is none.",
            "Apply the fix: move_right",
            true,
          ],
        ],
      );
      check(
        "hints() beside diagnostics()",
        await page.evaluate(() => [playground.hints(), playground.diagnostics().includes("hint")]),
        [["did you mean `move_right`? It is a builtin operation; `move_rihgt` is none."], false],
      );
      check("with hints shown at 390 px: axe-core", await axeViolations(page), []);
      await page.click("#diagnostics .hint button");
      await page.waitForFunction(() => document.getElementById("check-status").className === "ok");
      check(
        "Apply fixes the call: no report is left, the cursor after the fix",
        await page.evaluate(() => [
          playground.program(),
          document.querySelectorAll("#diagnostics li").length,
          playground.hints(),
          playground.cursor(),
        ]),
        ["state main { call move_right; return true; }", 0, [], { line: 1, column: 29 }],
      );

      // Fixes where the checker's columns and the editor's differ (a tab,
      // letters of two bytes), where the fix is away from the report
      // (`Main`, reported at 1:1), and where it removes text.
      const fixes = [
        [
          "state main {\n\t/* ü, ä */ call move_rihgt;\n\treturn true;\n}\n",
          "Apply the fix: move_right",
          "state main {\n\t/* ü, ä */ call move_right;\n\treturn true;\n}\n",
        ],
        [
          "state Main {\n    call move_right;\n    return true;\n}\n",
          "Apply the fix: main",
          "state main {\n    call move_right;\n    return true;\n}\n",
        ],
        [
          "state main {\n    call move_left;\n\t Return true;\n}\n",
          "Apply the fix: return",
          "state main {\n    call move_left;\n\t return true;\n}\n",
        ],
        ["state main {\n    return true;\n};\n", "Apply the fix: remove “;”", "state main {\n    return true;\n}\n"],
      ];
      for (const [program, label, fixed] of fixes) {
        await page.evaluate((p) => playground.setProgram(p, "fix.kog"), program);
        const apply = await page.$("#diagnostics .hint button");
        check(`a fix's button: ${label}`, apply && (await apply.evaluate((b) => b.getAttribute("aria-label"))), label);
        if (!apply) continue;
        await apply.click();
        check(
          `${label}: the program fixed`,
          await page.evaluate(() => [playground.program(), playground.diagnostics()]),
          [fixed, ""],
        );
      }

      // A recursion: Run, and stepping to the error, show its hint with the
      // chain of states, as dodar --run --hints prints it; a step back hides it.
      const recursion = read(example("error_recursion.kog")),
        worlds = read(example("error_recursion.stdin"));
      fs.writeFileSync(path.join(work, "recursion.kog"), recursion);
      const native = spawnSync(dodar, ["--run", "--hints", "recursion.kog"], {
        cwd: work,
        input: worlds,
        encoding: "utf8",
      });
      const [runHint] = printedHints(native.stderr);
      check("dodar --run --hints names the chain", /^main → walk → walk/.test(runHint), true);
      await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "recursion.kog");
          playground.setWorlds(w);
        },
        recursion,
        worlds,
      );
      await press(page, "run");
      check("Run: the error's hint under the outcome", await marked(page, "run-hint"), "Hint: " + runHint);
      await press(page, "step");
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "stepped to the error: its hint",
        [await text(page, "outcome"), await marked(page, "run-hint")],
        [
          "The robot stopped at line 15: it called the state of line 9 while that state was still running, and recursion is not possible.",
          "Hint: " + runHint,
        ],
      );
      check("with a run's hint at 390 px: axe-core", await axeViolations(page), []);
      await page.click("#large-button");
      const hintsShown = () =>
        page.evaluate(() => [
          document.querySelectorAll("#diagnostics .hint").length > 0,
          document.getElementById("run-hint").offsetHeight > 0,
          document.documentElement.scrollWidth > document.documentElement.clientWidth,
        ]);
      check("in large text, the run's hint shown and nothing scrolls sideways", await hintsShown(), [
        false,
        true,
        false,
      ]);
      // The program changed: the run's hint goes with its run.
      await page.evaluate(() => playground.setProgram(playground.program() + "state left_out { call mvoe_left; }\n"));
      check("in large text, the reports' hints shown and nothing scrolls sideways", await hintsShown(), [
        true,
        false,
        false,
      ]);
      check("in large text with hints: axe-core", await axeViolations(page), []);
      await page.click("#large-button");
      await page.evaluate((p) => playground.setProgram(p, "recursion.kog"), recursion);
      await press(page, "step");
      await page.evaluate(() => playground.goTo(1e9));
      await press(page, "back");
      check("a step before the error: no hint", await text(page, "run-hint"), "");

      // Every hint case of the check: the page shows each hint as
      // dodar --check --hints prints it.
      const dir = path.join(REPO, "tests", "cases", "hints");
      for (const file of fs
        .readdirSync(dir)
        .filter((f) => f.endsWith(".case"))
        .sort()) {
        const c = caseSections(path.join(dir, file));
        const args = c.args.split("\n").filter(Boolean);
        if (!args.includes("--check")) continue;
        const name = args.find((a) => a.endsWith(".kog"));
        const shown = await page.evaluate(
          (p, n) => {
            playground.setProgram(p, n);
            return [
              [...document.querySelectorAll("#diagnostics .hint-text")].map((e) => window.markedText(e)),
              playground.hints().filter((h) => h !== null),
            ];
          },
          c.source,
          name,
        );
        const expected = printedHints(c.stderr);
        check(`${file}: the hints shown are dodar --check --hints'`, shown, [expected, expected]);
      }
      check("hints: no request left the page and nothing failed", problems, []);
      await page.close();
    }

    // Run shows the run: the strip, grippers and states at the end of the
    // world chosen, and every world's end drawn beside what it printed; a
    // world's button there shows its end above. A world that fails ends
    // the list, as it ends the run.
    {
      const { page, problems } = await openPage(browser, pageFile);
      const shown = () =>
        page.evaluate(() => ({
          label: document.getElementById("step-label").textContent,
          robotAt: [...document.querySelectorAll("#strip .slot")]
            .filter((s) => s.querySelector(".robot"))
            .map((s) => s.querySelector(".index").textContent),
          held: [document.getElementById("fact-left").textContent, document.getElementById("fact-right").textContent],
          stack: [...document.querySelectorAll("#stack li")].map((e) => e.textContent),
          where: document.getElementById("where").textContent,
          outcome: document.getElementById("outcome").textContent,
          ends: [...document.querySelectorAll("#ends li")].map((li) => [
            li.querySelector("button").textContent,
            li.querySelector(".said").textContent,
            [...li.querySelectorAll(".mini-cell")].map(
              (c) => (c.classList.contains("robot-here") ? "R" : "") + (c.textContent || "."),
            ),
            li.querySelector(".holds") ? li.querySelector(".holds").textContent : "",
          ]),
        }));
      const runs = [
        [
          "two worlds that end well",
          "hello.kog",
          read(example("hello.kog")),
          "2\n3  7 0 5\n1  9\n",
          {
            label: "step 3 of 3, the end",
            robotAt: ["1"],
            held: ["empty", "empty"],
            stack: ["main: returned true"],
            where: "just ran line 5: put_down_left. The run of world 1 ended: 7 5",
            outcome: "The robot finished all 2 worlds.",
            ends: [
              ["World 1", "7 5", [".", "R7", "5"], ""],
              ["World 2", "9", [".", "R9"], ""],
            ],
          },
        ],
        [
          "the second world fails",
          "ground.kog",
          read(example("error_ground_full.kog")),
          read(example("error_ground_full.stdin")),
          {
            label: "step 3 of 3, the end",
            robotAt: ["1"],
            held: ["empty", "empty"],
            stack: ["main: returned true"],
            where: "just ran line 7: put_down_left. The run of world 1 ended: 7 5",
            outcome: "In world 2, the robot stopped at line 7: the ground already contains rocks.",
            ends: [
              ["World 1", "7 5", [".", "R7", "5"], ""],
              [
                "World 2",
                "Error on line 7: The ground already contains rocks.",
                [".", "R5", "."],
                "The robot holds 7 (left).",
              ],
            ],
          },
        ],
      ];
      check("before Run: no run yet", await text(page, "step-label"), "no run yet");
      for (const [what, name, program, worlds, expected] of runs) {
        await page.evaluate(
          (p, n, w) => {
            playground.setProgram(p, n);
            playground.setWorlds(w);
          },
          program,
          name,
          worlds,
        );
        await press(page, "run");
        check(`Run, ${what}: the end of world 1 and every world's end`, await shown(), expected);
      }
      await page.click("#ends li:nth-child(2) button");
      check(
        "a world's button shows its end",
        await page.evaluate(() => [
          document.getElementById("run-select").value,
          document.getElementById("step-label").textContent,
          document.getElementById("where").textContent,
        ]),
        ["1", "step 3 of 3, the end", "failed line 7: put_down_left. The ground already contains rocks."],
      );
      // Run plays the world's run from its start, saying nothing of its end
      // before it, and Skip to the end skips to its end.
      await page.evaluate(() => playground.setWorlds("1\n3  7 0 5\n"));
      await page.click("#run");
      await page.waitForFunction(() => !document.getElementById("skip").hidden);
      const playing = [
        /^step [01] of 3$/.test(await text(page, "step-label")),
        await page.$eval("#play", (b) => b.getAttribute("aria-pressed")),
        await text(page, "outcome"),
        await page.$eval("#run", (b) => b.disabled),
      ];
      await page.click("#skip");
      check(
        "Run plays the run, Skip to the end skips it",
        [
          playing,
          await text(page, "step-label"),
          await page.$eval("#play", (b) => b.getAttribute("aria-pressed")),
          await text(page, "outcome"),
          await page.$eval("#skip", (b) => b.hidden),
        ],
        [
          [true, "true", "The robot is on its way in world 1.", true],
          "step 3 of 3, the end",
          "false",
          "The robot finished its world.",
          true,
        ],
      );
      check("the ends of a run: axe-core", await axeViolations(page), []);
      check("Run's ends: no request left the page and nothing failed", problems, []);
      await page.close();
    }

    // Whatever a run, a check or an exercise showed goes when the program,
    // its name or the worlds change: the robot and strip, the lines marked,
    // the states, the outcome and hint, the output, the worlds' ends and
    // verdicts, and the message that the program had problems.
    {
      const { page, problems } = await openPage(browser, pageFile);
      const shownNow = () =>
        page.evaluate(() => ({
          robots: document.querySelectorAll("#strip .robot").length,
          cells: document.querySelectorAll("#strip .slot").length,
          marked: document.querySelectorAll(".cm-line.run-now, .cm-line.run-next, .cm-line.run-error").length,
          where: document.getElementById("where").textContent,
          label: document.getElementById("step-label").textContent,
          held: ["fact-left", "fact-right", "fact-remembered"].map((id) => document.getElementById(id).textContent),
          stack: document.querySelectorAll("#stack li").length,
          outcome: document.getElementById("outcome").textContent,
          hint: document.getElementById("run-hint").textContent,
          output: document.getElementById("output").textContent,
          ends: document.querySelectorAll("#ends li").length,
          verdicts: document.querySelectorAll("#world-list .verdict").length,
          summary: document.getElementById("exercise-summary").textContent,
          message: document.getElementById("message").textContent,
        }));
      const cleared = {
        robots: 0,
        cells: 0,
        marked: 0,
        where: "",
        label: "changed: not run yet",
        held: ["–", "–", "–"],
        stack: 0,
        outcome: "",
        hint: "",
        output: "",
        ends: 0,
        verdicts: 0,
        summary: "Run or check the program to see which worlds pass.",
        message: "",
      };
      const cases = read(example("shift_right.cases")),
        hello = read(example("hello.kog"));
      const changes = [
        [
          "a letter typed",
          async () => {
            await page.click(".cm-content");
            await page.keyboard.down("Control");
            await page.keyboard.press("End");
            await page.keyboard.up("Control");
            await page.keyboard.type("\n");
          },
        ],
        [
          "another program",
          () => page.evaluate(() => playground.setProgram("state main { return true; }\n", "other.kog")),
        ],
        [
          "the file's name",
          async () => {
            await page.click("#name");
            await page.keyboard.type("x");
          },
        ],
        ["other worlds", () => page.evaluate(() => playground.setWorlds("1\n2 5 0\n"))],
      ];
      for (const [what, change] of changes) {
        await page.evaluate(
          (p, c) => {
            playground.setProgram(p, "hello.kog");
            playground.openExercise(c, "shift_right.cases");
          },
          hello,
          cases,
        );
        await press(page, "run");
        await page.waitForFunction(() => document.querySelectorAll("#world-list .verdict").length === 4);
        const before = await shownNow();
        check(
          `before ${what}: the run, its ends and the verdicts shown`,
          [before.robots, before.ends > 0, before.verdicts, before.summary, before.hint !== ""],
          [1, true, 4, "2 of 4 worlds pass.", true],
        );
        await change();
        await page.waitForFunction(() => document.getElementById("check-status").textContent !== "");
        check(`after ${what}: nothing of the run is left`, await shownNow(), cleared);
      }
      await page.evaluate(() => {
        playground.setProgram("state main { call nowhere; }\n");
      });
      await press(page, "run");
      check(
        "Run of a program with problems: the message says so",
        await text(page, "message"),
        "The program has problems; the list under it says which.",
      );
      await typeProgram(page, "state main { return true; }\n");
      await page.waitForFunction(() => document.getElementById("check-status").className === "ok");
      check(
        "...and goes once it is mended",
        [await text(page, "message"), await text(page, "check-status")],
        ["", "No problems: the program is ready to run."],
      );
      check("stale panels: nothing failed", problems, []);
      await page.close();
    }

    // Every example, through playground.run(): {status, stdout, stderr} of
    // dodar --run on the same worlds.
    {
      const { page, problems } = await openPage(browser, pageFile);
      for (const file of fs
        .readdirSync(path.join(REPO, "examples"))
        .filter((f) => f.endsWith(".kog"))
        .sort()) {
        const stdinFile = example(file.replace(/\.kog$/, ".stdin"));
        const stdin = fs.existsSync(stdinFile) ? read(stdinFile) : "";
        const result = await page.evaluate(
          async (program, name, worlds) => {
            playground.setProgram(program, name);
            playground.setWorlds(worlds);
            return playground.run();
          },
          read(example(file)),
          file,
          stdin,
        );
        check(`run() of ${file}`, result, nativeRun(work, file, read(example(file)), stdin));
      }
      check("examples: nothing failed in the page", problems, []);
      await page.close();
    }

    // Stepping: to an error and back, the lines that just ran and run next,
    // the waiting states, the earlier step an endless loop repeats.
    {
      const { page } = await openPage(browser, pageFile);
      await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "error_endless_loop.kog");
          playground.setWorlds(w);
        },
        read(example("error_endless_loop.kog")),
        read(example("error_endless_loop.stdin")),
      );
      await press(page, "step");
      check(
        "the first step",
        await text(page, "where"),
        "just ran line 7: pick_up_right. runs next line 8: if_empty_right.",
      );
      check(
        "the lines of the step are marked and labelled",
        await page.$$eval(".cm-line.run-now, .cm-line.run-next", (lines) =>
          lines.map((l) => l.className.match(/run-\w+/)[0] + " " + l.textContent.trim()),
        ),
        ["run-now call pick_up_right;just ran", "run-next call if_empty_right;runs next"],
      );
      for (let i = 0; i < 3; i++) await press(page, "step");
      check("past the first run's end, the second run starts", await page.$eval("#run-select", (s) => s.value), "1");
      for (let i = 0; i < 7; i++) await press(page, "step");
      check(
        "the endless loop: the failed step and the step it repeats",
        await text(page, "where"),
        "stopped at line 7: pick_up_right. Robot is caught in an endless loop. Before this step the robot, the grippers, " +
          "the strip and the waiting states are as they were before step 4, so it would repeat steps 4 to 6 for ever. Show it before step 4",
      );
      check(
        "the line it stopped at is marked, and the call it stopped at is not said to have failed",
        await page.$$eval(".cm-line.run-stopped, .cm-line.run-error", (l) =>
          l.map((e) => e.className.match(/run-\w+/)[0] + " " + e.textContent.trim()),
        ),
        ["run-stopped call pick_up_right;stopped here"],
      );
      check(
        "the outcome, in words",
        await text(page, "outcome"),
        "The robot stopped at line 7: the robot is caught in an endless loop.",
      );
      await press(page, "back");
      check(
        "one step back from the error",
        [await text(page, "where"), await text(page, "outcome")],
        ["just ran line 10: put_down_right. runs next line 7: pick_up_right.", ""],
      );
      await page.click("#where button").catch(() => {});
      await press(page, "step");
      await page.click("#where button");
      check(
        "Show it before step 4: the step before it, with step 4 next",
        [await text(page, "step-label"), /runs next line \d+/.test(await text(page, "where"))],
        ["step 3 of 7", true],
      );

      // The waiting states of a recursion error.
      await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "error_recursion.kog");
          playground.setWorlds(w);
        },
        read(example("error_recursion.kog")),
        read(example("error_recursion.stdin")),
      );
      for (let i = 0; i < 2; i++) await press(page, "step");
      check(
        "a state called: main waits at its call",
        await page.$$eval("#stack li", (l) => l.map((e) => e.textContent)),
        ["main: waits at line 5 for walk", "walk: running, line 10"],
      );
      await page.evaluate(() => playground.goTo(6));
      check(
        "the recursion: both states wait, and the error says where",
        [await page.$$eval("#stack li", (l) => l.map((e) => e.textContent)), await text(page, "outcome")],
        [
          ["main: waits at line 5 for walk", "walk: waits at line 15 for walk", "walk: running"],
          "The robot stopped at line 15: it called the state of line 9 while that state was still running, and recursion is not possible.",
        ],
      );
      check("...and the step says the same line", (await text(page, "where")).match(/line \d+/g), ["line 15"]);

      // Return values: `no` returns false after its remember, and at the
      // end of a run every state has returned.
      await page.evaluate(
        (p) => {
          playground.setProgram(p, "bubble_sort.kog");
          playground.setWorlds("1\n4 3 1 2 0\n");
        },
        read(example("bubble_sort.kog")),
      );
      await press(page, "step");
      await page.evaluate(() => playground.goTo(14));
      check(
        "a state's return value as it returns",
        await page.$$eval("#stack li", (l) => l.map((e) => e.textContent)),
        [
          "main: waits at line 5 for pass_swaps_nothing",
          "pass_swaps_nothing: waits at line 14 for compare_pairs",
          "compare_pairs: running, line 41",
          "no: returned false",
        ],
      );
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "at the end of a run, every state has returned: back_to_start with the last step",
        await page.$$eval("#stack li", (l) => l.map((e) => e.textContent)),
        ["back_to_start: returned true", "pass_swaps_nothing: returned true", "main: returned true"],
      );
      // A state that returns just before the run's last step: both return.
      await page.evaluate(() => {
        playground.setProgram(
          "state main {\n    call walk;\n    call move_left;\n    return true;\n}\n" +
            "state walk {\n    call move_right;\n    return false;\n}\n",
          "walk.kog",
        );
        playground.setWorlds("1\n2 0 0\n");
      });
      await press(page, "step");
      const stackAt = (s) =>
        page.evaluate((k) => {
          playground.goTo(k);
          return [...document.querySelectorAll("#stack li")].map((e) => e.textContent);
        }, s);
      check(
        "returns the step after which the run ends",
        [await stackAt(2), await stackAt(3)],
        [
          ["main: waits at line 2 for walk", "walk: running, line 7"],
          ["walk: returned false", "main: returned true"],
        ],
      );
      // The README's first program: walk_to_gap returns true, and main's
      // last step, after it, is the run's last.
      const readmeProgram = read(path.join(REPO, "README.md")).match(
        /<!-- file: robot\.kog -->\n```kog\n([\s\S]*?)```/,
      )[1];
      await page.evaluate((p) => {
        playground.setProgram(p, "robot.kog");
        playground.setWorlds("1\n4 3 1 0 2\n");
      }, readmeProgram);
      await press(page, "step");
      check(
        "a state that returns before the run's last step: its value from the trace",
        [await stackAt(9), await stackAt(1e9)],
        [
          ["main: waits at line 4 for walk_to_gap", "walk_to_gap: running, line 14"],
          ["walk_to_gap: returned true", "main: returned true"],
        ],
      );
      await page.evaluate(() => {
        playground.setProgram(
          "state main {\n    call walk;\n    call move_left;\n    return true;\n}\n" +
            "state walk {\n    call move_right;\n    return false;\n}\n",
          "walk.kog",
        );
        playground.setWorlds("1\n2 0 0\n");
      });
      await press(page, "step");
      // Play at the end plays the run again from its start, to its end.
      await page.select("#speed", "20");
      await page.click("#play");
      const replay = [
        /^step [01] of 3$/.test(await text(page, "step-label")),
        await page.$eval("#play", (b) => b.getAttribute("aria-pressed")),
      ];
      await page
        .waitForFunction(() => document.getElementById("play").getAttribute("aria-pressed") === "false", {
          timeout: 5000,
        })
        .catch(() => {});
      check(
        "Play at the end: from the start again, to the end",
        [replay, await text(page, "step-label")],
        [[true, "true"], "step 3 of 3, the end"],
      );
      await page.select("#speed", "5");

      await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "error_recursion.kog");
          playground.setWorlds(w);
        },
        read(example("error_recursion.kog")),
        read(example("error_recursion.stdin")),
      );
      await press(page, "step");

      // A breakpoint on line 14 (a click in its gutter): to the next time it runs.
      await page.evaluate(() => playground.goTo(0));
      const at = await page.evaluate(() => {
        const number = [...document.querySelectorAll(".cm-lineNumbers .cm-gutterElement")].find(
          (e) => e.textContent === "14",
        );
        const line = number.getBoundingClientRect(),
          gutter = document.querySelector(".cm-breakpoint-gutter").getBoundingClientRect();
        return { x: gutter.left + gutter.width / 2, y: line.top + line.height / 2 };
      });
      await page.mouse.click(at.x, at.y);
      await press(page, "continue");
      check("to the breakpoint on line 14", await text(page, "step-label"), "step 5 of 6");
      await page.close();
    }

    // Stepping on a phone: five taps on Step, where the finger stays, are
    // five steps; the page does not scroll under the finger to show the
    // line (the editor scrolls itself), and the keyboard does not open.
    {
      const { page, problems } = await openPage(browser, pageFile, 390, 844);
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      const program =
        "state main {\n" +
        "    call move_right;\n".repeat(30) +
        "    call move_left;\n".repeat(9) +
        "    return true;\n}\n";
      await page.evaluate((p) => {
        playground.setProgram(p, "walk.kog");
        playground.setWorlds("1\n2 0 0\n");
      }, program);
      await page.evaluate(() => document.getElementById("step").scrollIntoView({ block: "center" }));
      const box = await (await page.$("#step")).boundingBox();
      const scrolled = await page.evaluate(() => scrollY);
      for (let i = 1; i <= 5; i++) {
        await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        await page
          .waitForFunction(
            (k) => document.getElementById("step-label").textContent.startsWith(`step ${k} of`),
            { timeout: 5000 },
            i,
          )
          .catch(() => {});
      }
      check(
        "five taps on Step at 390 px: five steps, the page still, no keyboard",
        await page.evaluate(() => [
          document.getElementById("step-label").textContent,
          scrollY,
          Boolean(document.activeElement.closest(".cm-editor")),
        ]),
        ["step 5 of 39", scrolled, false],
      );
      await page.evaluate(() => playground.goTo(36));
      const inView = () => {
        const next = document.querySelector(".cm-line.run-next"),
          scroller = document.querySelector(".cm-scroller");
        if (!next) return false;
        const a = next.getBoundingClientRect(),
          b = scroller.getBoundingClientRect();
        return a.top >= b.top && a.bottom <= b.bottom;
      };
      await page.waitForFunction(inView, { timeout: 3000 }).catch(() => {});
      check(
        "the line that runs next is scrolled into the editor, the page still",
        await page.evaluate(inView).then(async (seen) => [seen, await page.evaluate(() => scrollY)]),
        [true, scrolled],
      );
      check("phone steps: nothing failed", problems, []);
      await page.close();
    }

    // On a phone the code and the robot are on the screen together while a
    // short program is stepped: the editor is as tall as its program.
    {
      const { page, problems } = await openPage(browser, pageFile, 390, 844);
      await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
      await page.evaluate(
        (p) => {
          playground.setProgram(p, "carry.kog");
          playground.setWorlds("1\n3 7 0 5\n");
        },
        read(example("hello.kog")),
      );
      await page.evaluate(() => scrollTo(0, 0));
      await page.tap("#step");
      await page
        .waitForFunction(() => document.getElementById("step-label").textContent.startsWith("step 1 of"), {
          timeout: 5000,
        })
        .catch(() => {});
      const onScreen = await page.evaluate(() =>
        ["#editor .cm-line.run-now", ".robot"].map((selector) => {
          const element = document.querySelector(selector);
          if (!element) return `${selector}: none`;
          const box = element.getBoundingClientRect();
          return box.top >= 0 && box.bottom <= innerHeight;
        }),
      );
      check("a short program stepped at 390 px: the line that ran and the robot both on the screen", onScreen, [
        true,
        true,
      ]);
      check("phone code and robot: nothing failed", problems, []);
      await page.close();
    }

    // Keys and what a screen reader hears: Ctrl+Enter runs, in the editor
    // too; a step is said once, politely, and the labels in the program
    // are not read with it. What one must see and hit: the focus ring and
    // the empty cells' edges at 3:1 or more, a breakpoint gutter of 24 px.
    {
      const { page, problems } = await openPage(browser, pageFile);
      const hello = read(example("hello.kog"));
      await page.evaluate((p) => {
        playground.setProgram(p, "hello.kog");
        playground.setWorlds("2\n3  7 0 5\n1  9\n");
      }, hello);
      const runKey = async () => {
        await page.keyboard.down("Control");
        await page.keyboard.press("Enter");
        await page.keyboard.up("Control");
        await page
          .waitForFunction(() => document.getElementById("step-label").textContent.endsWith("the end"), {
            timeout: 5000,
          })
          .catch(() => {});
      };
      await page.click(".cm-content");
      await runKey();
      check(
        "Ctrl+Enter in the editor runs, and adds no line",
        [await text(page, "outcome"), await page.evaluate(() => playground.program())],
        ["The robot finished all 2 worlds.", hello],
      );
      await page.evaluate(() => playground.setWorlds("1\n3  7 0 5\n"));
      await page.focus("#step");
      await runKey();
      check("Ctrl+Enter on a button runs", await text(page, "outcome"), "The robot finished its world.");
      await page.keyboard.down("Alt");
      await page.keyboard.press("ArrowLeft");
      await page.keyboard.up("Alt");
      await page
        .waitForFunction(() => document.getElementById("announce").textContent.startsWith("Step 2"), { timeout: 3000 })
        .catch(() => {});
      check(
        "a step is said politely in one sentence, the program's labels are not read",
        await page.evaluate(() => [
          document.getElementById("announce").textContent,
          document.getElementById("announce").getAttribute("aria-live"),
          document.getElementById("step-label").getAttribute("aria-live"),
          [...document.querySelectorAll(".cm-content .run-label")].map((l) => l.getAttribute("aria-hidden")),
        ]),
        [
          "Step 2, line 4: move right. The robot is on cell 1; its left gripper holds rock 7 and its right gripper is empty.",
          "polite",
          "off",
          ["true", "true"],
        ],
      );

      // The ring of a button reached by Tab, on a card and on the header.
      const rings = [];
      for (const [from, to, ground] of [
        ["#run", "#back", "#watch-card"],
        ["#open-button", "#share-button", "header"],
      ]) {
        await page.focus(from);
        await page.keyboard.press("Tab");
        rings.push(
          await page.evaluate(
            (id, g) => {
              const style = getComputedStyle(document.activeElement);
              return [
                document.activeElement.id,
                style.outlineStyle,
                parseFloat(style.outlineWidth) >= 2,
                style.outlineColor,
                getComputedStyle(document.querySelector(g)).backgroundColor,
              ];
            },
            to,
            ground,
          ),
        );
      }
      check(
        "the focus ring: 2 px or more, 3:1 or more on its ground",
        rings.map(([id, style, wide, ring, ground]) => [id, style, wide, contrast(ring, ground) >= 3]),
        [
          ["back", "solid", true, true],
          ["share-button", "solid", true, true],
        ],
      );
      const edges = await page.evaluate(() => {
        const empty = (list) => [...document.querySelectorAll(list)].find((e) => !e.querySelector(".rock"));
        const strip = empty("#strip .slot .cell:not(.outside)"),
          world = empty("#world-list .cells button");
        return [
          [
            getComputedStyle(strip).borderTopColor,
            getComputedStyle(strip).backgroundColor,
            getComputedStyle(document.getElementById("strip-box")).backgroundColor,
          ],
          [
            getComputedStyle(world).borderTopColor,
            getComputedStyle(world).backgroundColor,
            getComputedStyle(document.getElementById("worlds-card")).backgroundColor,
          ],
        ];
      });
      check(
        "an empty cell's edge: 3:1 or more on the cell and around it, in the strip and the worlds",
        edges.map(([edge, inside, around]) => contrast(edge, inside) >= 3 && contrast(edge, around) >= 3),
        [true, true],
      );
      check(
        "the breakpoint gutter is 24 px wide or more",
        await page.$eval(".cm-breakpoint-gutter", (g) => g.getBoundingClientRect().width >= 24),
        true,
      );
      check("keys: nothing failed", problems, []);
      await page.close();
    }

    // Every control's key, pressed in the editor, at a desk and on a phone:
    // each says its key, the Keys help lists it, and Tab from the editor
    // reaches Run before any world's cell.
    for (const [width, height, touch] of [
      [1400, 900, false],
      [390, 844, true],
    ]) {
      const { page, problems } = await openPage(browser, pageFile, width, height);
      if (touch) await page.setViewport({ width, height, isMobile: true, hasTouch: true });
      await page.evaluate(
        (p) => {
          playground.setProgram(p, "hello.kog");
          playground.setWorlds("1\n3  7 0 5\n");
        },
        read(example("hello.kog")),
      );
      const keyIn = async (key) => {
        await page.click(".cm-content");
        const parts = key.split("+");
        for (const k of parts.slice(0, -1)) await page.keyboard.down(k);
        await page.keyboard.press(parts[parts.length - 1]);
        for (const k of parts.slice(0, -1).reverse()) await page.keyboard.up(k);
        await page.waitForFunction(
          () => !document.getElementById("run").disabled || !document.getElementById("skip").hidden,
        );
      };
      const label = () => text(page, "step-label");
      const seen = [];
      await keyIn("Alt+ArrowRight");
      seen.push(await label());
      await keyIn("Alt+ArrowRight");
      seen.push(await label());
      await keyIn("Alt+ArrowLeft");
      seen.push(await label());
      await keyIn("Alt+End");
      seen.push(await label());
      await keyIn("Control+Enter");
      await keyIn("Alt+End");
      seen.push(await label(), await text(page, "outcome"));
      check(
        `${width} px: the keys step, skip and run in the editor, and type nothing`,
        [seen, await page.evaluate(() => playground.program())],
        [
          [
            "step 1 of 3",
            "step 2 of 3",
            "step 1 of 3",
            "step 3 of 3, the end",
            "step 3 of 3, the end",
            "The robot finished its world.",
          ],
          read(example("hello.kog")),
        ],
      );
      check(
        `${width} px: every button of the header and of Run and watch says its key`,
        await page.evaluate(() =>
          [
            ...document.querySelectorAll(
              "header button, #watch-card .controls button, #skip, #add-world, #pan-left, #pan-right, " +
                "#lesson-card button[id], #exercise button[id], #prove-button",
            ),
          ]
            .filter((b) => !b.getAttribute("aria-keyshortcuts") || !b.title)
            .map((b) => b.id),
        ),
        [],
      );
      check(
        `${width} px: the Keys help lists them`,
        await page.$$eval("#keys-list li", (l) => l.map((e) => e.textContent)),
        [
          "Ctrl+Enter Run",
          "Esc Stop",
          "Alt+← Step back",
          "Alt+→ Step",
          "Alt+P Play",
          "Alt+B To breakpoint",
          "Alt+End To the end",
          "Alt+N Lessons",
          "Alt+O Open file",
          "Alt+L Copy share link",
          "Alt+T Large text",
          "Alt+W Add a world",
          "Alt+PgUp ◀ Look left",
          "Alt+PgDn Look right ▶",
          "Alt+K Check",
          "Alt+H Show a hint",
          "Alt+Shift+N Next",
          "Alt+Shift+K Copy a link to this lesson",
          "Alt+Shift+L Leave the lessons and just play",
          "Alt+Shift+C Close the exercise",
          "Alt+Shift+P Prove on every small world",
        ],
      );
      await page.click(".cm-content");
      await page.keyboard.press("Escape");
      const path = [];
      for (let i = 0; i < 6 && (await page.evaluate(() => document.activeElement.id)) !== "run"; i++) {
        await page.keyboard.press("Tab");
        path.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
      }
      check(`${width} px: Tab from the editor reaches Run`, path[path.length - 1], "run");
      check(`${width} px keys: nothing failed`, problems, []);
      await page.close();
    }
    // A lesson's keys, typed in the editor: a hint, then Check.
    {
      const { page, problems } = await openPage(browser, "file://" + pageFile + "#lesson=one-step");
      await page.waitForFunction(() => !document.getElementById("lesson-card").hidden);
      await page.click(".cm-content");
      await page.keyboard.down("Alt");
      await page.keyboard.press("h");
      await page.keyboard.press("k");
      await page.keyboard.up("Alt");
      await page
        .waitForFunction(() => /pass/.test(document.getElementById("lesson-verdict").textContent), { timeout: 10000 })
        .catch(() => {});
      check(
        "a lesson's keys in the editor: a hint shown, the program checked, nothing typed",
        [
          await page.$$eval("#lesson-hints li", (l) => l.length),
          /pass/.test(await text(page, "lesson-verdict")),
          await page.evaluate(() => playground.program()),
        ],
        [1, true, "state main {\n    return true;\n}\n"],
      );
      // A link to the lesson, made on a page opened from disk: said to open
      // here only, and opening the same lesson.
      await page.evaluate(() => {
        window.copiedLink = null;
        Object.defineProperty(navigator, "clipboard", {
          value: {
            writeText: async (t) => {
              window.copiedLink = t;
            },
          },
        });
      });
      await page.click("#lesson-link");
      const made = await page.evaluate(() => window.copiedLink);
      check(
        "a lesson's link: told to open on this computer only",
        /the link opens only here/.test(await text(page, "message")),
        true,
      );
      const { page: again } = await openPage(browser, made);
      await again.waitForFunction(() => !document.getElementById("lesson-card").hidden);
      check("...and it opens the same lesson", await text(again, "lesson-title"), await text(page, "lesson-title"));
      await again.close();
      check("a lesson's keys: nothing failed", problems, []);
      await page.close();
    }

    // Input errors show at their world; rocks of any int fit their cells
    // and grippers; the controls stand still from the first step to the last.
    {
      const { page } = await openPage(browser, pageFile);
      await page.evaluate(() => {
        playground.setProgram("state main { call move_right; return true; }\n");
        playground.setWorlds("2\n2 1 2\n3 5 x 6\n");
      });
      await press(page, "run");
      check(
        "an input error shows at its world",
        await page.$$eval("#world-list li.failed .title", (l) => l.map((e) => e.textContent)),
        ["World 2: 1 cell", 'Input error: expected cell 2 of world 2, found "x"'],
      );
      await page.evaluate(
        (p) => {
          playground.setProgram(p);
          playground.setWorlds("1\n4 -2147483647 123456789 2147483647 -5\n");
        },
        read(example("hello.kog")),
      );
      const boxes = () =>
        page.$$eval(".controls button", (b) => b.map((e) => JSON.stringify(e.getBoundingClientRect())));
      await press(page, "step");
      const first = await boxes();
      check(
        "a rock of 11 characters fits its cell and the gripper its robot",
        await page.evaluate(() =>
          [...document.querySelectorAll(".rock")].every(
            (r) =>
              r.scrollWidth <= r.clientWidth + 1 &&
              r.getBoundingClientRect().right <= r.parentElement.getBoundingClientRect().right + 1,
          ),
        ),
        true,
      );
      await press(page, "step");
      await press(page, "step");
      check("the controls do not move from the first step to the last", await boxes(), first);
      await page.close();
    }

    // A program of many reports: the list shows the first hundred as dodar
    // prints them and says how many more the program marks.
    {
      const { page } = await openPage(browser, pageFile);
      const many = "state main {\n" + "    call x;\n".repeat(250) + "    return true;\n}\n";
      await page.evaluate((p) => playground.setProgram(p, "many.kog"), many);
      await page.waitForFunction(() => document.querySelector("#diagnostics .more-reports"));
      fs.writeFileSync(path.join(work, "many.kog"), many);
      const compiled = spawnSync(dodar, ["--check", "many.kog"], { cwd: work, encoding: "utf8" });
      const reports = compiled.stderr.split(/(?=^many\.kog:\d+:\d+: )/m);
      check(
        "many reports: the first hundred, as dodar prints them",
        await page.$$eval("#diagnostics li .report", (items) => items.map((b) => b.textContent)),
        reports.slice(0, 100),
      );
      check(
        "many reports: how many more",
        await text(page, "diagnostics li.more-reports"),
        "…and 150 more problems, marked in the program. Mend the first ones and the others often go too.",
      );
      check("many reports: the status counts them all", await text(page, "check-status"), "250 problems:");
      check(
        "many reports: the list has no scroller of its own, the page scrolls",
        await page.$eval(
          "#diagnostics",
          (l) => l.scrollHeight <= l.clientHeight + 1 && l.getBoundingClientRect().height > 2000,
        ),
        true,
      );
      await page.close();
    }

    // Share links: a fresh page opens the same program and worlds; one whose
    // own program differs keeps it to bring back; a broken link changes nothing.
    {
      const { page } = await openPage(browser, pageFile);
      const program = "// ünïcode & <b>not markup</b>\n" + read(example("bubble_sort.kog"));
      const worlds = read(example("bubble_sort.stdin"));
      const link = await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "sort me.kog");
          playground.setWorlds(w);
          return playground.link();
        },
        program,
        worlds,
      );
      const context = await browser.createBrowserContext();
      const { page: fresh } = await openPage(context, link);
      check(
        "a shared link in a fresh page",
        await fresh.evaluate(() => [playground.program(), playground.worlds(), playground.name()]),
        [program, worlds, "sort me.kog"],
      );
      check("markup in a link stays text", await fresh.$$eval(".cm-content b", (b) => b.length), 0);
      check("a link read is taken out of the address", await fresh.evaluate(() => location.hash), "");
      await fresh.evaluate(() => {
        playground.setProgram("state main { return true; }\n", "mine.kog");
      });
      const { page: again } = await openPage(context, link);
      check("a link opened over a program of one's own", await again.evaluate(() => playground.program()), program);
      await again.click("#message button");
      check("...which comes back at a click", await again.evaluate(() => [playground.program(), playground.name()]), [
        "state main { return true; }\n",
        "mine.kog",
      ]);
      const { page: broken } = await openPage(context, pageFile + "#name=x&program=%%%");
      check(
        "a broken link: a message, and the program as it was",
        [
          await broken.evaluate(() => playground.program()),
          (await text(broken, "message")).startsWith("This link's program cannot be read"),
        ],
        ["state main { return true; }\n", true],
      );
      await context.close();
      await page.close();
    }

    // A trace from the terminal opens in the page; a trace of another program
    // is refused and leaves the page as it was.
    {
      const { page } = await openPage(browser, pageFile);
      const traced = (name) => {
        fs.copyFileSync(example(name + ".kog"), path.join(work, name + ".kog"));
        execFileSync(dodar, [name + ".kog"], { cwd: work });
        const done = spawnSync(path.join(work, name), [], {
          cwd: work,
          input: read(example(name + ".stdin")),
          env: { ...process.env, ZEVAREV_TRACE: "1" },
        });
        fs.writeFileSync(path.join(work, name + ".trace"), done.stderr);
        return path.join(work, name + ".trace");
      };
      const input = await page.$("#open-file");
      await input.uploadFile(example("bubble_sort.kog"), traced("bubble_sort"));
      await page.waitForFunction(() => document.getElementById("run-select").options.length > 0);
      check(
        "a terminal trace: its runs",
        await page.$$eval("#run-select option", (o) => o.map((e) => e.textContent.replace(/ \(.*/, ""))),
        ["1", "2", "3", "4", "5"],
      );
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "a terminal trace: the first run's end",
        [await text(page, "outcome"), (await text(page, "where")).endsWith("The run of world 1 ended: 1 2 3 4 5")],
        ["The robot finished world 1.", true],
      );
      const before = await text(page, "step-label");
      await input.uploadFile(traced("hello"));
      await page.waitForFunction(() => document.getElementById("message").textContent.includes("not opened"));
      check(
        "a trace of another program is refused",
        await text(page, "message"),
        "hello.trace was not opened: This trace is not of the program in the editor: its step 1 of run 1 calls pick_up_left on line 3, where the program has no such call.",
      );
      check("...and the trace shown stays", await text(page, "step-label"), before);

      // Every example's trace, from its simulator: the end of each run that
      // the page replays is the world the simulator printed, rock by rock.
      const replayed = [];
      for (const name of fs
        .readdirSync(path.join(REPO, "examples"))
        .filter((f) => f.endsWith(".stdin"))
        .map((f) => f.replace(/\.stdin$/, ""))
        .filter((n) => fs.existsSync(example(n + ".kog")))) {
        await page.evaluate((p, n) => playground.setProgram(p, n), read(example(name + ".kog")), name + ".kog");
        const replay = path.join(work, `${name}.replay.trace`);
        fs.copyFileSync(traced(name), replay);
        await input.uploadFile(replay);
        await page.waitForFunction(
          (file) => document.getElementById("message").textContent.includes(file),
          {},
          path.basename(replay),
        );
        if (!(await text(page, "message")).startsWith("Showing")) {
          replayed.push(`${name}: ${await text(page, "message")}`);
          continue;
        }
        const ends = await page.$$eval("#ends li", (items) =>
          items.map((li) => ({
            said: li.querySelector(".said").textContent,
            failed: li.querySelector(".said").classList.contains("failed"),
            rocks: [
              ...li
                .querySelector(".mini")
                .getAttribute("aria-label")
                .matchAll(/rock (-?\d+) at cell (-?\d+)/g),
            ].map((m) => [Number(m[2]), m[1]]),
          })),
        );
        for (const [r, end] of ends.entries()) {
          if (end.failed || end.said.startsWith("(")) continue;
          const printed = end.said.split(" ");
          if (printed.length > 30) continue; // beyond the picture's 40 cells
          const first = end.rocks.length ? end.rocks[0][0] : 0;
          const line = [];
          for (const [cell, rock] of end.rocks) {
            while (first + line.length < cell) line.push("-");
            line.push(rock);
          }
          if (line.join(" ") !== end.said) replayed.push(`${name} run ${r + 1}: ${line.join(" ")} / ${end.said}`);
        }
      }
      check("every example's runs end, replayed, on the worlds the simulator printed", replayed, []);

      // A link that holds a program and its trace opens the replay.
      const { linkTo } = await import(path.join(REPO, "playground", "src", "share.js"));
      const hello = read(example("hello.kog"));
      const replayLink = linkTo("file://" + pageFile, {
        name: "hello.kog",
        program: hello,
        worlds: read(example("hello.stdin")),
        trace: read(traced("hello")),
      });
      const { page: linkedPage } = await openPage(browser, replayLink);
      await linkedPage.waitForFunction(() => document.getElementById("run-select").options.length > 0);
      check(
        "a link's trace is replayed",
        [
          await linkedPage.$$eval("#run-select option", (o) => o.length),
          (await text(linkedPage, "message")).startsWith("Showing the link's trace"),
        ],
        [2, true],
      );
      await linkedPage.close();

      // A cases file: its worlds to run, and after a run each world's
      // verdict; with an engine that has no test(), the exercise panel stays
      // hidden and the page says why.
      const cases = path.join(work, "shift.cases");
      fs.writeFileSync(
        cases,
        "# Nothing moves.\ncase: stays\nworld: 4 3 0 5 0\nfinal: 3 - 5\n" +
          "case: shifted\nworld: 3 3 0 5\nfinal: - 3 - 5\n",
      );
      await page.evaluate(() => playground.setProgram("state main { return true; }\n", "still.kog"));
      await input.uploadFile(cases);
      if (await page.evaluate(() => playground.canCheckCases())) {
        await page.waitForFunction(() => !document.getElementById("exercise").hidden);
        check("a cases file's worlds", await page.evaluate(() => playground.worlds()), "2\n4 3 0 5 0\n3 3 0 5\n");
        await press(page, "run");
        await page.waitForFunction(() => document.querySelectorAll("#world-list .verdict").length === 2);
        check(
          "each world's verdict after a run",
          [
            await text(page, "exercise-summary"),
            await page.$$eval("#world-list .verdict", (l) => l.map((e) => e.textContent.replace(/ —[^]*$/, ""))),
          ],
          ["1 of 2 worlds pass.", ["✓ stays: passed", "✗ shifted: wrong"]],
        );
      } else {
        await page.waitForFunction(() => document.getElementById("message").textContent.includes("cases file"));
        check(
          "a cases file without the engine's test",
          [await text(page, "message"), await page.$eval("#exercise", (e) => e.hidden)],
          ["shift.cases is a cases file, which this page's engine cannot check.", true],
        );
      }
      await page.close();
    }

    // Prove in an exercise's panel, at the width of a phone: what dodar
    // --prove prints shows beside its answer in words, alone or against the
    // exercise's model; the world where a program goes wrong opens to step
    // through; a new program or exercise puts the answer away; Stop ends a
    // long proof.
    {
      const { page, problems } = await openPage(browser, pageFile, 390, 844);
      const cases = read(example("shift_right.cases"));
      const sort = { name: "bubble_sort.kog", text: read(example("bubble_sort.kog")) };
      const sortTwo = read(example("sort_two.kog"));
      check("the engine proves", await page.evaluate(() => playground.canProve()), true);
      const proofs = [
        // [what, program's name, its text, cells, model, the answer: its first line, then what its list says]
        [
          "ends well",
          "sort_two.kog",
          sortTwo,
          5,
          null,
          ["Proved: your program ends well, without an error, on every world of 1 to 5 cells (5,315 kinds of world)."],
        ],
        [
          "equal to a model of the same name",
          "bubble_sort.kog",
          sort.text,
          4,
          sort,
          [
            "Proved: your program ends just like the model solution on every world of 1 to 4 cells (632 kinds of world).",
          ],
        ],
        [
          "a line never run",
          "twice.kog",
          "state main {\n    call if_empty_left;\n    then { return true; }\n    call move_right;\n    return true;\n}\n",
          2,
          null,
          ["Proved: your program ends well, without an error, on every world of 1 to 2 cells (16 kinds of world)."],
        ],
        [
          "a run-time error",
          "hello.kog",
          read(example("hello.kog")),
          3,
          null,
          [
            "Not proved: on a world of 2 cells your program stops with an error. This is the smallest such world:",
            "The world",
            "2 cells: empty, rock 1",
            "Your program",
            "stops with an error on line 5: The ground already contains rocks.",
          ],
        ],
        [
          "differs from the model",
          "sort_two.kog",
          sortTwo,
          5,
          sort,
          [
            "Not proved: on a world of 1 cell your program ends differently from the model solution. This is the smallest such world:",
            "The world",
            "1 cell: rock 1",
            "The model",
            "the strip ends as: rock 1",
            "Your program",
            "the strip ends as: empty, rock 1",
          ],
        ],
        [
          "meets the call limit",
          "endless.kog",
          nestedMoves(9),
          1,
          null,
          [
            "Not known: on a world of 1 cell your program made 100,000,000 calls without ending, the most a proof lets a run " +
              "make. It may never end, or it may just need more calls: the proof cannot tell, so nothing is proved.",
            "The world",
            "1 cell: empty",
            "Your program",
            "was stopped on line 38 after 100,000,000 calls, without an end",
          ],
        ],
        [
          "does not compile",
          "broken.kog",
          "state main { call nowhere; }\n",
          2,
          null,
          ["Not proved: your program has problems to mend first. The list under it says which."],
        ],
      ];
      for (const [what, name, program, cells, model, answer] of proofs) {
        const shown = await page.evaluate(
          async (c, n, p, k, m) => {
            playground.setProgram(p, n);
            playground.openExercise(c, "shift_right.cases", m ? { model: m } : {});
            document.getElementById("prove-cells").value = String(k);
            const result = await playground.prove();
            return [
              result,
              document.getElementById("prove-output").textContent,
              [...document.querySelectorAll("#prove-answer .verdict, #prove-answer dt, #prove-answer dd")].map(
                (e) => e.textContent,
              ),
            ];
          },
          cases,
          name,
          program,
          cells,
          model,
        );
        const native = nativeProve(
          work,
          name,
          program,
          cells,
          model && { name: model.name === name ? "model.kog" : model.name, text: model.text },
        );
        check(`prove, ${what}: what dodar --prove prints, shown, and in words`, shown, [
          native,
          native.stdout + native.stderr,
          answer,
        ]);
      }
      await page.evaluate((p) => {
        playground.setProgram(p, "twice.kog");
        return playground.prove();
      }, proofs[2][2]);
      check("a line never run, in words", await page.$$eval("#prove-answer p", (l) => l.map((e) => e.textContent)), [
        proofs[2][5][0],
        "Line 4 never ran on any of these worlds.",
      ]);

      // The model travels with the exercise: after a reload, sort_two is
      // still compared with it, and the world it gets wrong is told in words.
      await page.evaluate(
        (c, p, m) => {
          playground.setProgram(p, "sort_two.kog");
          playground.openExercise(c, "sort.cases", { model: m });
        },
        cases,
        sortTwo,
        sort,
      );
      await reloadPage(page);
      await page.evaluate(() => playground.prove());
      check(
        "after a reload the exercise's model is kept",
        await page.$$eval("#prove-answer .verdict, #prove-answer dt, #prove-answer dd", (l) =>
          l.map((e) => e.textContent),
        ),
        proofs[4][5],
      );
      check("a proof's answer: axe-core", await axeViolations(page), []);

      // By keyboard: Tab from the panel's buttons to Prove and to the number
      // of cells, and Enter there proves on worlds of 1 to 3 cells. The
      // world hello.kog fails on opens in the worlds box and runs as
      // dodar --run runs it there.
      const hello = read(example("hello.kog"));
      await page.evaluate((p) => playground.setProgram(p, "hello.kog"), hello);
      check("a new program puts the answer away", await text(page, "prove-answer"), "");
      await page.focus("#exercise-close");
      await page.keyboard.press("Tab");
      const proveFocused = await page.evaluate(() => document.activeElement.id);
      await page.keyboard.press("Tab");
      const cellsFocused = await page.evaluate(() => document.activeElement.id);
      check(
        "Tab reaches Prove, then the number of cells",
        [proveFocused, cellsFocused],
        ["prove-button", "prove-cells"],
      );
      await page.keyboard.down("Control");
      await page.keyboard.press("a");
      await page.keyboard.up("Control");
      await page.keyboard.type("3");
      check(
        "the number of cells says what it means",
        await text(page, "prove-about"),
        "Runs your program on every kind of world of " +
          "1 to 3 cells: every way to order rocks, with any numbers. It tells whether your program always ends just as the " +
          "exercise's model solution does, or shows the smallest world where it does not.",
      );
      await page.keyboard.press("Enter");
      await page.waitForSelector("#prove-open-world");
      check(
        "hello.kog against the model: what dodar --prove=3 prints",
        await text(page, "prove-output"),
        nativeProve(work, "hello.kog", hello, 3, sort).stdout,
      );
      await page.evaluate(() => playground.openExercise("case: one\nworld: 1 0\nfinal: -\n", "one.cases"));
      check(
        "another exercise puts the answer away, and has no model",
        [await text(page, "prove-answer"), (await text(page, "prove-about")).includes("ends without an error")],
        ["", true],
      );
      await page.evaluate(() => playground.prove());
      const world = /^  world: {3}(.*)$/m.exec(nativeProve(work, "hello.kog", hello, 5).stdout)[1];
      await page.click("#prove-open-world");
      await page.waitForFunction(() => document.getElementById("step-label").textContent.startsWith("step 0 of"));
      check(
        "Open this world: the worlds box holds it, Step has the focus",
        await page.evaluate(() => [
          playground.worlds().split(/\s+/).filter(Boolean).join(" "),
          document.activeElement.id,
        ]),
        [`1 ${world}`, "step"],
      );
      await page.keyboard.press("Enter");
      check(
        "...and a step runs on it",
        await text(page, "where"),
        "just ran line 3: pick_up_left. runs next line 4: move_right.",
      );
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "...to the error the proof found",
        await text(page, "outcome"),
        "The robot stopped at line 5: the ground already contains rocks.",
      );
      await press(page, "run");
      check(
        "...and Run prints what dodar --run prints on it",
        await text(page, "output"),
        (({ stdout, stderr }) => stdout + stderr)(nativeRun(work, "hello.kog", hello, `1\n${world}\n`)),
      );

      // A long proof: it counts the sizes done, Stop proving ends it, and
      // so does the Stop of the runs.
      await page.evaluate((p) => {
        playground.setProgram(p, "slow.kog");
        document.getElementById("prove-cells").value = "5";
      }, nestedMoves(7));
      for (const stop of ["prove-button", "stop"]) {
        await page.click("#prove-button");
        await page.waitForFunction(() => document.getElementById("prove-answer").textContent.includes("done"));
        check(
          `a long proof counts the sizes done (${stop})`,
          [
            /^Proving… every world of 1 to (1 cell|2 cells) is done \((3|16) kinds of world\); now worlds of [23] cells\.$/.test(
              await text(page, "prove-answer"),
            ),
            await text(page, "prove-button"),
            await page.$eval("#stop", (b) => b.disabled),
          ],
          [true, "Stop proving", false],
        );
        await page.click(`#${stop}`);
        check(
          `${stop} ends the proof, and the page answers`,
          [
            await text(page, "prove-answer"),
            await text(page, "prove-button"),
            await page.$eval("#run", (b) => b.disabled),
          ],
          ["Stopped: nothing was proved.", "Prove on every small world", false],
        );
      }
      check("proofs: no request left the page and nothing failed", problems, []);
      await page.close();
    }

    // A long run: Stop ends it and the page answers at once; a watched run
    // stops at its limit with a message; the final world stays in its box.
    {
      const { page } = await openPage(browser, pageFile);
      const size = 20000;
      const rocks = Array.from({ length: size }, (_, i) => size - i).join(" ");
      await page.evaluate(
        (p, w) => {
          playground.setProgram(p, "sort.kog");
          playground.setWorlds(w);
        },
        read(example("bubble_sort.kog")),
        `1\n${size} ${rocks}\n`,
      );
      await page.click("#run");
      await sleep(500);
      check(
        "a long run is running",
        [await text(page, "outcome"), await page.$eval("#stop", (b) => b.disabled)],
        ["Running…", false],
      );
      await page.click("#stop");
      check(
        "Stop ends it, and the page answers",
        [await text(page, "outcome"), await page.$eval("#run", (b) => b.disabled)],
        ["Stopped.", false],
      );
      // Step: the first steps show at once while the whole run goes on in
      // the worker, which then takes their place at the step shown.
      await page.click("#step");
      await page.waitForFunction(() => document.getElementById("step-label").textContent === "step 1 of 5,000+");
      await page.click("#step");
      await page.click("#step");
      check(
        "the first steps, the rest on its way",
        [await text(page, "step-label"), await page.$eval("#stop", (b) => b.disabled)],
        ["step 3 of 5,000+", false],
      );
      await page.waitForFunction(() => !document.getElementById("run").disabled, { timeout: 120000 });
      check("the whole run takes their place", await text(page, "step-label"), "step 3 of 2,000,000");
      // The overview pans by keyboard as by mouse, and the strip stops following the robot.
      const firstShown = () => page.$eval("#overview", (c) => Number(c.getAttribute("aria-valuenow")));
      const from = await firstShown();
      await page.focus("#overview");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      const cells = await page.$$eval("#strip .slot", (s) => s.length);
      check(
        "the overview pans by keyboard",
        [(await firstShown()) - from, await page.$eval("#follow", (f) => f.checked)],
        [2 * (cells - 1), false],
      );
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "a watched run stops at its limit, and says so",
        [
          (await text(page, "message")).startsWith("Watching keeps the first 2,000,000 calls of each run"),
          (await text(page, "outcome")).replace(/line \d+/, "line N"),
        ],
        [true, "The robot stopped at line N: the run was stopped after 2000000 calls, the most it may make."],
      );
      await page.evaluate(() => playground.setWorlds(playground.worlds() + " "));
      await page.click("#step");
      await page.waitForFunction(() => document.getElementById("step-label").textContent === "step 1 of 5,000+");
      await page.click("#stop");
      await page.evaluate(() => playground.goTo(1e9));
      check(
        "Stop while the rest of a run is on its way: the first steps stay, and the outcome says so",
        [
          await text(page, "step-label"),
          (await text(page, "where")).endsWith("The run was stopped after this step."),
          await text(page, "outcome"),
        ],
        ["step 5,000 of 5,000+", true, "Stopped: the page has the first 5,000 steps of this run, not the rest."],
      );
      await page.evaluate(
        (w) => {
          playground.setProgram("state main { return true; }\n");
          playground.setWorlds(w);
        },
        `1\n20000 ${rocks}` + "\n",
      );
      await press(page, "run");
      check(
        "a large final world stays in its box, the program keeps its room",
        await page.evaluate(() => [
          document.getElementById("output").getBoundingClientRect().height <= 16 * 15,
          document.querySelector(".cm-editor").getBoundingClientRect().height >= 12 * 20,
        ]),
        [true, true],
      );
      await page.close();
    }

    // Phones and accessibility: at 390 px nothing scrolls sideways and at
    // least 12 program lines show; axe-core finds nothing, with reports,
    // with a run shown, and in large text.
    for (const [width, height] of [
      [390, 844],
      [1400, 900],
    ]) {
      const { page } = await openPage(browser, pageFile, width, height);
      await page.evaluate(
        (p, w) => {
          playground.setProgram(p + "state broken { call nowhere; }\n", "sort.kog");
          playground.setWorlds(w);
        },
        read(example("bubble_sort.kog")),
        read(example("bubble_sort.stdin")),
      );
      check(`${width} px with reports: axe-core`, await axeViolations(page), []);
      await page.evaluate((p) => playground.setProgram(p, "sort.kog"), read(example("bubble_sort.kog")));
      for (let i = 0; i < 5; i++) await press(page, "step");
      await press(page, "run");
      const layout = () =>
        page.evaluate(() => ({
          sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth,
          // A line's height: that of the lowest line (long lines wrap).
          lines: Math.floor(
            document.querySelector(".cm-scroller").clientHeight /
              Math.min(...[...document.querySelectorAll(".cm-line")].map((l) => l.getBoundingClientRect().height)),
          ),
        }));
      const shown = await layout();
      check(
        `${width} px: no sideways scroll, 12 program lines or more`,
        [shown.sideways, shown.lines >= 12],
        [false, true],
      );
      check(`${width} px with a run shown: axe-core`, await axeViolations(page), []);
      await page.click("#large-button");
      const large = await layout();
      check(`${width} px in large text: no sideways scroll`, large.sideways, false);
      check(`${width} px in large text: axe-core`, await axeViolations(page), []);
      await page.click("#large-button"); // back to the usual size, which the page keeps
      if (screenshot && width === 1400) {
        await page.evaluate(() => {
          if (!document.getElementById("exercise").hidden) document.getElementById("exercise-close").click();
          playground.goTo(40);
        });
        // The editor scrolls to the line a frame later.
        await page
          .waitForFunction(
            () => {
              const next = document.querySelector(".cm-line.run-next"),
                scroller = document.querySelector(".cm-scroller");
              return next && next.getBoundingClientRect().bottom <= scroller.getBoundingClientRect().bottom;
            },
            { timeout: 3000 },
          )
          .catch(() => {});
        await page.screenshot({ path: path.resolve(screenshot) });
        console.log(`wrote ${screenshot}`);
      }
      await page.close();
    }

    // The lessons, as a student meets them (lessons_browser.js).
    await checkLessons(browser, pageFile, check);
  } finally {
    await close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`playground: ${counts.passed} passed, ${counts.failed} failed`);
  process.exitCode = counts.failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
