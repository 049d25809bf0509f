// Times engine.run of build-wasm/dodar-engine.js under node: the first of
// several runs of one program on one standard input, and the median of the
// others, each in a fresh instance as the engine makes it, node's start and
// the engine's creation not counted. The first run is the slower: node
// compiles the WebAssembly quickly first, and well once it has run a while.
//
//   node bench/engine_run.js ENGINE.js PROGRAM.kog STDIN RUNS
"use strict";

const fs = require("fs");
const [enginePath, programPath, stdinPath, runs] = process.argv.slice(2);

(async () => {
  const engine = await require(enginePath)();
  const text = fs.readFileSync(programPath, "utf8");
  const stdin = fs.readFileSync(stdinPath, "utf8");
  const times = [];
  for (let i = 0; i < Number(runs); i++) {
    const start = performance.now();
    const result = await engine.run("program.kog", text, stdin);
    times.push((performance.now() - start) / 1000);
    if (result.status !== 0) throw new Error(`the run failed: ${result.stderr}`);
  }
  const [first, ...rest] = times;
  rest.sort((a, b) => a - b);
  console.log(first, rest.length ? rest[Math.floor(rest.length / 2)] : first);
})();
