// The engine's side of engine_test.py: each case of the JSON file given is
// checked and run, or checked on its cases file, or proved, through the
// engine, and must give what the native dodar gave; each worlds text is
// read by the engine's reader, which must report what the native run
// reported and give the worlds it ran. Then what only the engine has: runs
// in one engine share nothing, a limit of calls stops a run with a report
// of its own, a run that ends in an error ends neither node nor the
// engine, a trace is read, and so is an exercise pack.
//
//   node compare.js ENGINE.js CASES.json
"use strict";

const assert = require("assert");
const fs = require("fs");

const [enginePath, casesPath] = process.argv.slice(2);
const createDodarEngine = require(enginePath);

function same(what, label, actual, expected) {
  try {
    assert.deepStrictEqual(actual, expected);
  } catch (error) {
    console.log(
      `FAIL ${label}: ${what} differs\n  engine: ${JSON.stringify(actual)}\n` + `  native: ${JSON.stringify(expected)}`,
    );
    return false;
  }
  return true;
}

// A world of this size makes the simulator print its signature, and runs
// nothing.
const SIGNATURE_SIZE = -559038737;

/** The index in `text` of the place {line, column} that the engine gives,
 * columns counted in bytes of UTF-8 with tab stops every 8. */
function indexOf(text, line, column) {
  let k = 0;
  for (let l = 1; l < line; l++) k = text.indexOf("\n", k) + 1;
  for (let col = 1; col < column; k += text.codePointAt(k) >= 0x10000 ? 2 : 1) {
    const code = text.codePointAt(k);
    col += code === 9 ? 8 - ((col - 1) % 8) : code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return k;
}

/** `text` as an input error shows the word it found: the bytes of its
 * UTF-8, printable ASCII as it is (quote and backslash after a backslash),
 * any other byte as a backslash and three octal digits. */
function escaped(text) {
  let shown = "";
  for (const byte of Buffer.from(text, "utf8")) {
    if (byte === 34 || byte === 92) shown += "\\" + String.fromCharCode(byte);
    else if (byte >= 32 && byte <= 126) shown += String.fromCharCode(byte);
    else shown += "\\" + byte.toString(8).padStart(3, "0");
  }
  return shown;
}

/** What readWorlds gives for `text`, as the native run shows it: the report
 * on standard error, the worlds run, the hint that --hints adds (to the
 * error, or to the words left unread), and the text at the error's place,
 * which must be what the report says was found. */
function readAsRun(engine, text) {
  const read = engine.readWorlds(text);
  const ran = [];
  read.worlds.forEach((world, i) => {
    if (world.size > 0) ran.push([i + 1, Array.from(world.cells)]);
    if (world.cells.length !== Math.max(world.size, 0) && world.size !== SIGNATURE_SIZE) {
      ran.push(["a world whose cells are not its size", world]);
    }
  });
  const error = read.error;
  if (!error) return { stderr: "", ran, hint: read.left ? read.left.hint : null };
  // The text from the place on, escaped as a report shows a word.
  const at = escaped(text.slice(indexOf(text, error.line, error.column)));
  const word = /found "(.*)"(\.\.\.)?\n$|found ([-+0-9]*)(\.\.\.)?, which|too large \((\d+) cells/.exec(error.message);
  const placed = error.found === "end" ? at.trim() === "" : word ? at.startsWith(word[1] ?? word[3] ?? word[5]) : false;
  return { stderr: error.message, ran, hint: error.hint, ...(placed ? {} : { misplaced: [error.line, error.column] }) };
}

async function main() {
  const engine = await createDodarEngine();
  const cases = JSON.parse(fs.readFileSync(casesPath, "utf8"));
  let failed = 0;
  let runs = 0;
  for (const item of cases) {
    if (item.worlds_text !== undefined) {
      failed += !same("worlds read", item.label, readAsRun(engine, item.worlds_text), item.read);
      continue;
    }
    if (item.hints) {
      const checked = engine.check(item.name, item.source);
      failed += !same(
        "hints",
        item.label,
        checked.diagnostics.map((d) => d.hint && d.hint.shown).filter(Boolean),
        item.hints,
      );
      continue;
    }
    if (item.run_hint !== undefined) {
      const ran = await engine.run(item.name, item.source, item.stdin);
      failed += !same("run hint", item.label, ran.hint, item.run_hint);
      continue;
    }
    if (item.prove) {
      const proved = engine.prove(item.name, item.source, item.prove.cells, {
        maxCalls: item.prove.max_calls,
        model: item.prove.model || undefined,
      });
      failed += !same("prove", item.label, [proved.status, proved.stdout, proved.stderr], item.proved);
      continue;
    }
    if (item.test) {
      const tested = engine.test(item.cases_name, item.cases_text, item.name, item.source, {
        maxCalls: item.max_calls || undefined,
        model: item.model || undefined,
        exercise: item.exercise === null ? undefined : item.exercise,
      });
      failed += !same("test", item.label, [tested.status, tested.stdout, tested.stderr], item.test);
      continue;
    }
    const checked = engine.check(item.name, item.source);
    failed += !same("check", item.label, [checked.status, checked.stdout, checked.stderr], item.check);
    if (checked.diagnostics.length !== (checked.stderr.match(/: error:/g) || []).length) {
      console.log(
        `FAIL ${item.label}: ${checked.diagnostics.length} diagnostics for the reports` + `\n${checked.stderr}`,
      );
      failed++;
    }
    if (item.run) {
      const ran = await engine.run(item.name, item.source, item.stdin, { trace: item.trace });
      failed += !same("run", item.label, [ran.status, ran.stdout, ran.stderr], item.run);
      if (ran.trace !== (item.trace ? ran.stderr : "")) {
        console.log(`FAIL ${item.label}: the trace is not standard error`);
        failed++;
      }
      runs++;
    }
  }

  // Each run starts afresh: the same run again gives the same, whatever
  // came between (a run that ended in an error, a traced one).
  const walker = "state main {\n  call move_right;\n  call remember;\n  return true;\n}\n";
  const first = await engine.run("w.kog", walker, "2 3 1 2 3 1 5");
  await engine.run("e.kog", "state main { call recall; return true; }", "1 2 1 1");
  await engine.run("w.kog", walker, "1 1 7", { trace: true });
  failed += !same("a repeated run", "isolation", await engine.run("w.kog", walker, "2 3 1 2 3 1 5"), first);

  // A limit of calls stops a run that would go on longer, here one that
  // repeats for ever, with the worlds printed before it kept; a run that
  // stays within it is as without.
  const pacer =
    "state main {\n  call move_right;\n  call move_left;\n  call if_tilt_left;\n" + "  then { return true; }\n}\n";
  const stopped = await engine.run("p.kog", pacer, "2 1 0 1 0", { maxCalls: 4 });
  failed += !same("a stopped run", "maxCalls", stopped, {
    status: 1,
    stdout: "",
    stderr:
      "\nError on line 3: The run was stopped after 4 calls, the most it may make.\n" +
      "The world looks like this:\n  left is empty, right is empty, world = <->\n",
    trace: "",
    hint:
      "the run made as many calls as it may. If it should end, look for a loop that never " +
      "meets its `return`; if it is only long, allow more calls (--max-calls).",
  });
  // A limit beyond the stretches a run goes in (65,536 calls each): the run
  // stops right before the call after the limit, so the trace's last step is
  // the limit's.
  const sorter = fs.readFileSync(require("path").join(__dirname, "../../examples/bubble_sort.kog"), "utf8");
  const rocks = Array.from({ length: 300 }, (_, i) => 300 - i).join(" ");
  const long = await engine.run("b.kog", sorter, `1 300 ${rocks}`, { maxCalls: 150001, trace: true });
  const steps = long.stderr.split("\n").filter((line) => /^\d+ L/.test(line));
  failed += !same(
    "the last step of a long stopped run",
    "maxCalls",
    [long.status, steps[steps.length - 1].split(" ")[0], /The run was stopped after 150001 calls/.test(long.stderr)],
    [1, "150001", true],
  );
  // The trace of that run read: its columns typed arrays of one entry per
  // step, its frames with what each returned; the same trace in version 1
  // has the same frames, returning what is not known.
  const read = engine.readTrace(long.trace, sorter);
  const v1 = engine.readTrace(
    long.trace.replace("zevarev-trace 2", "zevarev-trace 1").replace(/^return .*\n/gm, ""),
    sorter,
  );
  const framesOf = (t) => t.frames.map(({ state, parent, calledAt, depth }) => [state, parent, calledAt, depth]);
  failed += !same(
    "the trace read",
    "readTrace",
    [
      read.count,
      read.line.constructor.name,
      read.result.constructor.name,
      read.line.length,
      read.runs[0].error.line > 0,
      read.frames.some((f) => f.returns === false),
      read.frames[read.runs[0].rootFrame].returns,
      v1.frames.every((f) => f.returns === null),
      JSON.stringify(framesOf(v1)) === JSON.stringify(framesOf(read)),
      Array.from(v1.frame).join() === Array.from(read.frame).join(),
    ],
    [150001, "Int32Array", "Int8Array", 150001, true, true, null, true, true, true],
  );
  const refused = (text) => {
    try {
      engine.readTrace(text, walker);
    } catch (error) {
      return error.message;
    }
    return null;
  };
  failed += !same(
    "what is no trace of the program",
    "readTrace",
    [refused("hello\n"), refused("zevarev-trace 2\nrun 1 size 1 world -\n1 L9 move_right pos=1\n")],
    [
      'This is not a trace: its first line is not "zevarev-trace 1".',
      "This trace is not of the program in the editor: its step 1 of run 1 calls move_right on " +
        "line 9, where the program has no such call.",
    ],
  );
  failed += !same(
    "a run within its limit",
    "maxCalls",
    await engine.run("w.kog", walker, "2 3 1 2 3 1 5", { maxCalls: 100 }),
    first,
  );

  // A pack as the page reads it: the first course's exercises, and a
  // mistake on its line, as --test tells it.
  const course = engine.readPack(
    fs.readFileSync(require("path").join(__dirname, "../../course/first_hour.pack"), "utf8"),
  );
  const opening = course.exercises && course.exercises[0];
  failed += !same(
    "the course's first exercise",
    "readPack",
    opening && [opening.name, opening.title, opening.starter, opening.tries, opening.cases, opening.prove],
    [
      "one-step",
      "One step",
      "state main {\n    return true;\n}\n",
      ["3 0 0 0"],
      [
        {
          name: "an empty strip",
          visibility: "visible",
          world: [0, 0, 0],
          finalFrom: 0,
          final: [0],
          robot: 1,
          left: null,
          right: null,
        },
        { name: "a strip with rocks", visibility: "hidden" },
      ],
      null,
    ],
  );
  failed += !same(
    "a pack's mistake",
    "readPack",
    engine.readPack("dodar-pack 1\nexercise: e\ntitle: E\ntask: t\ncase: a\nworld: 2 0\n"),
    { error: { line: 6, message: "the world has size 2 but lists 1 cell" } },
  );

  // A cases file as the page reads it: a hidden case without its world,
  // and a mistake on its line.
  failed += !same(
    "a cases file",
    "readCases",
    engine.readCases(
      "dodar-cases 2\ncase: a\nworld: 2 5 0\nfinal: - 5\ncase: b\nworld: 1 0\n" + "final: -\nvisibility: hidden\n",
    ),
    {
      title: null,
      prove: null,
      cases: [
        {
          name: "a",
          visibility: "visible",
          world: [5, 0],
          finalFrom: 0,
          final: [0, 5],
          robot: null,
          left: null,
          right: null,
        },
        { name: "b", visibility: "hidden" },
      ],
    },
  );
  failed += !same("a cases file's mistake", "readCases", engine.readCases("case: a\nworld: 2 0\n"), {
    error: { line: 2, message: "the world has size 2 but lists 1 cell" },
  });

  console.log(`engine: ${cases.length} checks and ${runs} runs compared, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.log(error);
  process.exitCode = 1;
});
