// dodar's engine: the check and the run without gcc of `dodar --check` and
// `dodar --run`, compiled to WebAssembly, in one self-contained module (the
// WebAssembly is inside it; it loads nothing and uses no network).
//
//   const createDodarEngine = require("./dodar-engine.js");  // or a <script>
//   const engine = await createDodarEngine();
//   engine.check("prog.kog", text)
//       -> {status, stdout, stderr, diagnostics: [{line, column, messages, hint}]}
//   await engine.run("prog.kog", text, stdin, {trace: true, maxCalls: 1e6})
//       -> {status, stdout, stderr, trace, hint}
//   engine.test("cases.txt", casesText, "prog.kog", text, {maxCalls: 1e6})
//       -> {status, stdout, stderr, report}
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
// stderr tells); a run-time error ends only its case.
//
// Each run has an instance of the WebAssembly of its own, made from the one
// compiled module, so that nothing of one run reaches the next, and a run
// that ends (an error ends the simulator) ends only its instance.
(function (root) {
"use strict";

/*@CORE@*/

const WASM_BASE64 = "@WASM_BASE64@";

function decodeBase64(text) {
  if (typeof Buffer !== "undefined") return new Uint8Array(Buffer.from(text, "base64"));
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function createDodarEngine() {
  const compiled = await WebAssembly.compile(decodeBase64(WASM_BASE64));

  /** A new instance; `prepare` gets it before it starts. */
  function instance(prepare) {
    return createDodarCore({
      noInitialRun: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
        return {};
      },
      // exit() ends the instance, never the page or node.
      quit(status, thrown) {
        throw thrown;
      },
      print() {},
      printErr() {},
      preRun: [prepare],
    });
  }

  const checker = await instance(() => {});
  const decoder = new TextDecoder("utf-8");

  return {
    check(name, text) {
      return checker.checkSource(String(name), String(text));
    },

    test(casesName, casesText, name, text, options = {}) {
      const maxCalls = Number(options.maxCalls) >= 1 ? Math.floor(Number(options.maxCalls)) : 0;
      const result = checker.testSource(String(casesName), String(casesText), String(name),
                                        String(text), maxCalls);
      result.report = result.status === 2 ? null : JSON.parse(result.stdout);
      return result;
    },

    async run(name, text, stdin = "", options = {}) {
      const input = new TextEncoder().encode(String(stdin));
      const core = await instance((made) => made.FS.writeFile("/input", input));
      const maxCalls = Number(options.maxCalls) > 0 ? Math.floor(Number(options.maxCalls)) : 0;
      let status;
      try {
        status = core.runSource(String(name), String(text), maxCalls, Boolean(options.trace));
      } catch (thrown) {
        if (!thrown || thrown.name !== "ExitStatus") throw thrown;
        status = thrown.status;
      }
      if (status < 0) throw new Error("the engine could not open its standard streams");
      const written = (file) => decoder.decode(core.FS.readFile(file));
      const errors = written("/errors");
      const hint = core.FS.analyzePath("/hint").exists ? written("/hint") : null;
      return {status, stdout: written("/output"), stderr: errors, trace: options.trace ? errors : "",
              hint};
    },
  };
}

if (typeof module === "object" && module.exports) {
  module.exports = createDodarEngine;
} else {
  root.createDodarEngine = createDodarEngine;
}
})(typeof globalThis !== "undefined" ? globalThis : this);
