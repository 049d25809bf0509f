// dodar's engine: the check and the run without gcc of `dodar --check` and
// `dodar --run`, compiled to WebAssembly, in one self-contained module (the
// WebAssembly is inside it; it loads nothing and uses no network).
//
//   const createDodarEngine = require("./dodar-engine.js");  // or a <script>
//   const engine = await createDodarEngine({maxResultLength, maxKeptMemory});
//   engine.check("prog.kog", text)
//       -> {status, stdout, stderr, diagnostics: [{line, column, messages, hint}]}
//   await engine.run("prog.kog", text, stdin, {trace: true, maxCalls: 1e6})
//       -> {status, stdout, stderr, trace, hint}
//   engine.test("cases.txt", casesText, "prog.kog", text, {maxCalls: 1e6})
//   engine.test("class/cases.txt", casesText, "prog.kog", text,
//               {model: {name: "class/model.kog", text}})  // a "model:" line's file
//       -> {status, stdout, stderr, report}
//   engine.test("course.pack", packText, "prog.kog", text, {exercise: "carry"})
//       -> the same, on the cases of the pack's exercise "carry"
//   engine.readPack(packText)
//       -> {title, exercises: [{name, title, task, starter, tries, hints, prove,
//           cases: [{name, visibility, and for a visible case world, final,
//           finalFrom or error, robot, left, right}]}]}, or {error: {line, message}}
//   engine.readCases(casesText)
//       -> {title, prove, cases: [the same]}, or {error: {line, message}}
//   engine.prove("prog.kog", text, 5, {model: {name: "model.kog", text}, compareRobot: true})
//       -> {status, stdout, stderr}
//   engine.outline("prog.kog", text)
//       -> [{name, place, span: {first, last}, calls: [{name, place, builtin}]}]
//   engine.readWorlds(worldsText)
//       -> {worlds: [{size, cells}], error: null or {message, line, column,
//           expected, found, world, cell, hint[, size, cells]}}
//   engine.readTrace(traceText, text [, {frameColumns: true}])
//       -> {version, count, line, op, pos, left, right, remembered, result, cellAt,
//           cellBefore, cellAfter, frame, names, isState, frames, runs, reports}
//
// check gives what `dodar --check prog.kog` prints and returns, and each
// report as its position, its message lines and its hint (null, or {text,
// line, column, width, replacement, shown}: where it points, the edit that
// mends the mistake if one does, and what `dodar --hints` prints). run
// gives what `dodar --run prog.kog` prints and returns on the standard
// input `stdin`;
// with `trace` the run writes the ZEVAREV_TRACE trace on standard error, as
// the simulator does, and `trace` is that text too. With `maxCalls`, a run
// that makes more calls is stopped with an error of its own; `hint` is the
// hint to a run-time error (null without one). test gives what
// `dodar --test cases.txt --format=json prog.kog` prints and returns, and
// `report`, that JSON parsed (null for a cases file with a mistake, which
// stderr tells); a run-time error ends only its case. `maxCalls` is left out
// (run: no limit; test: 100,000,000) or what `--max-calls` takes, a whole
// number from 1 and below 1e18: anything else throws a TypeError or a
// RangeError. A run's output or a test's report longer than
// `maxResultLength` bytes (by default 2**28 - 16, the shortest limit on a
// string among JavaScript engines) throws a RangeError rather than come
// back cut.
// outline gives the states of a program, a program with syntax errors too
// (the front end's tokens, each "state" word starting a declaration, so that
// the states before and after a mistake come out), each with the place of
// its name, its span from "state" to "}" (or to its last token, when it is
// cut off) and its calls; places are {line, column}, counted as check's.
// readWorlds reads a text as `dodar --run` reads its standard input, with
// the simulator's own reader, and runs nothing: every run of the text, in
// order, with the size read (below 1: a run of nothing, which a run skips)
// and its cells as an Int32Array, up to an input error if one stops the
// reading; `message` is then what `dodar --run` writes on standard error for
// it, byte for byte, at the place of what it found (the word, the end of the
// text, or the size of a world too large), `world` and `cell` numbered
// from 1 as the message numbers them (0 where it names none), `expected`
// one of "runs", "size", "cell", "room", `found` one of "end", "word",
// "range", "too large", and `hint` the hint of `dodar --run` to it; an
// error among a world's cells has that world's `size` and the `cells` read
// before it too (that world is not among `worlds`). A run
// prints each world's end as soon as its world is read, and a run-time
// error ends it there; the reader reads on to the end or to the error. What
// follows the runs is never read, by a run or by the reader.
//
// readTrace reads a step trace (version 1 or 2, see docs/playground.md) of the
// program `text`, as the playground shows it: per step, in typed arrays of
// `count` entries, its line, its name (op, an index into names; isState
// tells a state's), the robot's cell, both grippers and the remembered
// value after it (0 for an empty gripper, -1 for nothing remembered), its
// result (-1 for none shown), the cell it changed (cellAt, -1 for none)
// with what it held before and after, and the frame it stands in, an
// index into frames: {state, parent, calledAt, depth, returns}, one for
// each activation of a state (a state's step opens its own), `returns`
// being what it returned (null when it did not, or for a version 1 trace,
// which does not say). runs: {number, size, cells, offset, first, count,
// end, error: {line, message}, repeats, rootFrame} (repeats: the step an
// endless loop repeats, or 0); reports: the lines beside the trace's.
// With {frameColumns: true}, frames stay columns: {state (an index into
// frameStates, which the result holds too), parent, calledAt, depth,
// returns (1, 0, or -1 for not known)}, each a typed array.
// A text that is no trace of the program throws an Error that says why.
//
// Each run has an instance of the WebAssembly of its own, made from the one
// compiled module, so that nothing of one run reaches the next, and a run
// that ends (an error ends the simulator) ends only its instance. Checks
// and tests share one, which is let go after a call that leaves it more
// than `maxKeptMemory` bytes (64 MiB by default; WebAssembly memory never
// shrinks) and made anew by the next.
(function (root) {
  "use strict";

  /*@CORE@*/

  const WASM_BASE64 = "@WASM_BASE64@";

  // The longest text a result may be, in bytes of UTF-8 (never fewer than its
  // characters): the longest string of the JavaScript engine with the
  // shortest, V8 on 32-bit systems.
  const LONGEST_RESULT = 2 ** 28 - 16;
  // The most WebAssembly memory the checker keeps after a call: beyond it the
  // instance goes, and the next check or test makes another.
  const MOST_KEPT_MEMORY = 64 * 1024 * 1024;
  // `--max-calls` takes up to 18 digits.
  const CALL_LIMIT_BOUND = 1e18;

  function decodeBase64(text) {
    if (typeof Buffer !== "undefined") return new Uint8Array(Buffer.from(text, "base64"));
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  /** How an option's value reads in an error. */
  function shown(value) {
    if (typeof value === "string") return JSON.stringify(value);
    if (typeof value === "bigint") return `${value}n`;
    if (typeof value === "object" && value !== null) return "an object";
    return String(value);
  }

  /** `value`, a whole number from 1 and below `bound`, or the error for the
   * option `name` that must be one: a TypeError for what is not a number, a
   * RangeError for a number that is not such. */
  function wholeNumber(name, value, bound, boundText) {
    if (typeof value === "number" && Number.isInteger(value) && value >= 1 && value < bound) {
      return value;
    }
    const Kind = typeof value === "number" ? RangeError : TypeError;
    throw new Kind(
      `${name} must be a whole number from 1 and below ${boundText}, or undefined; ` + `it is ${shown(value)}`,
    );
  }

  /** The call limit of a run's or a test's options: 0 for none given. */
  function callLimit(options) {
    const value = options.maxCalls;
    return value === undefined ? 0 : wholeNumber("maxCalls", value, CALL_LIMIT_BOUND, "1e18");
  }

  async function createDodarEngine(settings = {}) {
    const longestResult =
      settings.maxResultLength === undefined
        ? LONGEST_RESULT
        : wholeNumber("maxResultLength", settings.maxResultLength, 2 ** 53, "2**53");
    const mostKeptMemory =
      settings.maxKeptMemory === undefined
        ? MOST_KEPT_MEMORY
        : wholeNumber("maxKeptMemory", settings.maxKeptMemory, 2 ** 53, "2**53");
    const compiled = await WebAssembly.compile(decodeBase64(WASM_BASE64));
    const decoder = new TextDecoder("utf-8");

    // Each instance's WebAssembly memory.
    const memoryOf = new WeakMap();

    /** A new instance, ready when this returns (the module is compiled and
     * small enough to instantiate at once, on a page's main thread too);
     * `prepare` gets it before it starts. */
    function instance(prepare) {
      let failure = null;
      const core = {
        noInitialRun: true,
        instantiateWasm(imports, receive) {
          try {
            const made = new WebAssembly.Instance(compiled, imports);
            memoryOf.set(
              core,
              Object.values(made.exports).find((x) => x instanceof WebAssembly.Memory),
            );
            receive(made, compiled);
            return made.exports;
          } catch (error) {
            failure = error;
            throw error;
          }
        },
        // exit() ends the instance, never the page or node.
        quit(status, thrown) {
          throw thrown;
        },
        print() {},
        printErr() {},
        preRun: [prepare],
      };
      // The instance is ready when the call returns (and `core` is it): what
      // it returns, a promise of it, is not needed.
      createDodarCore(core).catch(() => {});
      if (failure) throw failure;
      if (!core.calledRun) throw new Error("the engine could not start its WebAssembly");
      return core;
    }

    /** The text of the file `file` that `core` wrote; `what` names it in the
     * error for one longer than a result may be. */
    function written(core, file, what) {
      const size = core.FS.stat(file).size;
      if (size > longestResult) {
        throw new RangeError(
          `${what} is ${size} bytes long, more than the ${longestResult} ` + "a result may be (maxResultLength)",
        );
      }
      return decoder.decode(core.FS.readFile(file));
    }

    // The instance of checks and tests, made again when it is needed after one
    // that grew beyond what it may keep: WebAssembly memory never shrinks.
    let checker = instance(() => {});
    function withChecker(call) {
      if (!checker) checker = instance(() => {});
      const core = checker;
      try {
        return call(core);
      } finally {
        if (memoryOf.get(core).buffer.byteLength > mostKeptMemory) checker = null;
      }
    }

    return {
      check(name, text) {
        return withChecker((core) => core.checkSource(String(name), String(text)));
      },

      readPack(text) {
        return withChecker((core) => core.readPack(String(text)));
      },

      readCases(text) {
        return withChecker((core) => core.readCases(String(text)));
      },

      test(casesName, casesText, name, text, options = {}) {
        const maxCalls = callLimit(options);
        return withChecker((core) => {
          try {
            const model = options.model || null;
            const exercise = options.exercise === undefined ? "" : String(options.exercise);
            const status = core.testSource(
              String(casesName),
              String(casesText),
              String(name),
              String(text),
              maxCalls,
              model ? String(model.name) : "",
              model ? String(model.text) : "",
              exercise,
            );
            if (status < 0) throw new Error("the engine could not write the test's report");
            const result = {
              status,
              stdout: written(core, "/output", "the test's report"),
              stderr: written(core, "/errors", "the test's standard error"),
            };
            result.report = status === 2 ? null : JSON.parse(result.stdout);
            return result;
          } finally {
            for (const file of ["/output", "/errors"]) {
              if (core.FS.analyzePath(file).exists) core.FS.unlink(file);
            }
          }
        });
      },

      outline(name, text) {
        return withChecker((core) => core.outlineSource(String(name), String(text)));
      },

      // The worlds of `text` read as `dodar --run` reads its standard input
      // (see the top of this file).
      readWorlds(text) {
        return withChecker((core) => {
          const read = core.readWorldsText(String(text));
          if (read === null) throw new RangeError("there is no memory for the worlds of the text");
          return read;
        });
      },

      // dodar --prove: `text` run on every world of 1 to `cells` cells, against
      // options.model ({name, text}) when given, else for run-time errors;
      // {status, stdout, stderr}.
      prove(name, text, cells, options = {}) {
        const maxCalls = callLimit(options);
        const model = options.model || null;
        if (model && String(model.name) === String(name)) {
          throw new TypeError("the model and the program need names of their own");
        }
        return withChecker((core) => {
          try {
            const status = core.proveSource(
              String(name),
              String(text),
              Number(cells) | 0,
              model ? String(model.name) : "",
              model ? String(model.text) : "",
              maxCalls,
              Boolean(options.compareRobot),
            );
            if (status < 0) throw new Error("the engine could not write the proof's report");
            return {
              status,
              stdout: written(core, "/output", "the proof's report"),
              stderr: written(core, "/errors", "the proof's standard error"),
            };
          } finally {
            for (const file of ["/output", "/errors"]) {
              if (core.FS.analyzePath(file).exists) core.FS.unlink(file);
            }
          }
        });
      },

      readTrace(traceText, text, options = {}) {
        // As bytes, which the engine takes in one copy: a string it would
        // take a character at a time. The bytes may come as they are, as
        // from a file, in UTF-8.
        const bytes = traceText instanceof Uint8Array ? traceText : new TextEncoder().encode(String(traceText));
        const read = withChecker((core) => core.readTraceText(bytes, String(text)));
        if (read.error !== undefined) throw new Error(read.error);
        // The frames as they come, typed arrays that a worker hands over
        // without copying: a run of many states has hundreds of thousands.
        if (options.frameColumns) return read;
        const { state, parent, calledAt, depth, returns } = read.frames;
        const frames = new Array(state.length);
        for (let f = 0; f < state.length; f++) {
          frames[f] = {
            state: read.frameStates[state[f]],
            parent: parent[f],
            calledAt: calledAt[f],
            depth: depth[f],
            returns: returns[f] < 0 ? null : returns[f] === 1,
          };
        }
        delete read.frameStates;
        read.frames = frames;
        return read;
      },

      async run(name, text, stdin = "", options = {}) {
        const maxCalls = callLimit(options);
        const input = new TextEncoder().encode(String(stdin));
        const core = instance((made) => made.FS.writeFile("/input", input));
        let status;
        try {
          status = core.runSource(String(name), String(text), maxCalls, Boolean(options.trace));
        } catch (thrown) {
          if (!thrown || thrown.name !== "ExitStatus") throw thrown;
          status = thrown.status;
        }
        if (status < 0) throw new Error("the engine could not open its standard streams");
        const errors = written(core, "/errors", "the run's standard error");
        const hint = core.FS.analyzePath("/hint").exists ? written(core, "/hint", "the hint") : null;
        return {
          status,
          stdout: written(core, "/output", "the run's standard output"),
          stderr: errors,
          trace: options.trace ? errors : "",
          hint,
        };
      },
    };
  }

  if (typeof module === "object" && module.exports) {
    module.exports = createDodarEngine;
  } else {
    root.createDodarEngine = createDodarEngine;
  }
})(typeof globalThis !== "undefined" ? globalThis : this);
