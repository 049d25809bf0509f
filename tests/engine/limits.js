// The engine's bounds, under node: a call limit that is not one is refused
// by every call that takes it, a result too long for a string is refused
// instead of handed back cut, and the WebAssembly memory a large check grew
// is given back. Run with --expose-gc (engine_test.py does).
//
//   node --expose-gc limits.js ENGINE.js
"use strict";

const assert = require("assert");

const createDodarEngine = require(process.argv[2]);

const walker = "state main {\n  call move_right;\n  call remember;\n  return true;\n}\n";
const cases = "case: one\nworld: 2 3 0\nfinal: 3 -\n";

const checks = [];
function check(label, body) {
  checks.push({ label, body });
}

/** What `call` throws, or null. */
async function thrownBy(call) {
  try {
    await call();
  } catch (error) {
    return error;
  }
  return null;
}

check("maxCalls that is not a call limit is refused by run and test", async (engine) => {
  const refused = [
    [0, RangeError],
    [0.5, RangeError],
    [-1, RangeError],
    [NaN, RangeError],
    [Infinity, RangeError],
    [1e18, RangeError],
    [2 ** 64, RangeError],
    ["abc", TypeError],
    ["5", TypeError],
    [{}, TypeError],
    [null, TypeError],
    [true, TypeError],
    [5n, TypeError],
  ];
  const calls = {
    run: (maxCalls) => engine.run("w.kog", walker, "1 1 7", { maxCalls }),
    test: (maxCalls) => engine.test("c.txt", cases, "w.kog", walker, { maxCalls }),
  };
  for (const [value, kind] of refused) {
    for (const [name, call] of Object.entries(calls)) {
      const error = await thrownBy(() => call(value));
      assert.ok(error instanceof kind, `${name} with maxCalls ${String(value)}: ${error}`);
      assert.match(error.message, /^maxCalls must be a whole number from 1 and below 1e18, or undefined; it is /);
    }
  }
});

check("maxCalls takes what --max-calls takes, and nothing for the default", async (engine) => {
  // The largest number below 1e18, which --max-calls takes as its 18 digits.
  const largest = 1e18 - 128;
  const report = (options) => engine.test("c.txt", cases, "w.kog", walker, options).report.max_calls;
  assert.deepStrictEqual(
    [report({}), report({ maxCalls: undefined }), report({ maxCalls: 7 }), report({ maxCalls: largest })],
    [100000000, 100000000, 7, largest],
  );
  const unlimited = await engine.run("w.kog", walker, "1 1 7");
  assert.deepStrictEqual(await engine.run("w.kog", walker, "1 1 7", { maxCalls: largest }), unlimited);
  assert.strictEqual(unlimited.status, 0);
});

check("the engine's own bounds must be whole numbers", async () => {
  for (const settings of [{ maxResultLength: 0 }, { maxKeptMemory: "big" }]) {
    const error = await thrownBy(() => createDodarEngine(settings));
    assert.match(String(error), /^(Range|Type)Error: max(ResultLength|KeptMemory) must be a whole number/);
  }
});

check("a result longer than maxResultLength is refused, one as long is not", async (engine) => {
  const world = `1 400 ${"5 ".repeat(400)}`;
  const ran = await engine.run("w.kog", walker, world);
  const traced = await engine.run("w.kog", walker, world, { trace: true });
  const tested = engine.test("c.txt", cases, "w.kog", walker);
  assert.deepStrictEqual([ran.status, ran.stdout.length, traced.stderr.length > ran.stdout.length], [0, 800, true]);
  const calls = [
    ["the run's standard output", ran.stdout.length, (bounded) => bounded.run("w.kog", walker, world)],
    [
      "the run's standard error",
      traced.stderr.length,
      (bounded) => bounded.run("w.kog", walker, world, { trace: true }),
    ],
    ["the test's report", tested.stdout.length, (bounded) => bounded.test("c.txt", cases, "w.kog", walker)],
  ];
  for (const [what, length, call] of calls) {
    const exact = await createDodarEngine({ maxResultLength: length });
    const within = await call(exact);
    assert.strictEqual(within.status, 0);
    const short = await createDodarEngine({ maxResultLength: length - 1 });
    const error = await thrownBy(() => call(short));
    assert.ok(error instanceof RangeError, `${what}: ${error}`);
    assert.strictEqual(
      error.message,
      `${what} is ${length} bytes long, more than the ${length - 1} ` + "a result may be (maxResultLength)",
    );
    // The engine goes on as before.
    assert.deepStrictEqual(
      [(await short.run("w.kog", walker, "1 1 7")).status, short.check("w.kog", walker).status],
      [0, 0],
    );
  }
});

const rss = () => process.memoryUsage().rss;

/** The resident memory once the garbage collector has let go of what it
 * can: the least of a few rounds. */
async function settledRss() {
  let least = Infinity;
  for (let round = 0; round < 10; round++) {
    global.gc();
    await new Promise((resolve) => setTimeout(resolve, 20));
    least = Math.min(least, rss());
  }
  return least;
}

check("the memory a large check grew is given back, and the engine checks on", async (engine) => {
  const small = engine.check("w.kog", walker);
  const before = await settledRss();
  // A million lines: about 100 MB of WebAssembly memory to check.
  let text = "state main {\n" + "  call move_right;\n".repeat(1_000_000) + "  return true;\n}\n";
  const large = engine.check("big.kog", text);
  const grown = rss() - before;
  assert.strictEqual(large.status, 0);
  text = null;
  const kept = (await settledRss()) - before;
  assert.ok(grown > 60e6 && kept < 30e6, `grew ${(grown / 1e6).toFixed(0)} MB, kept ${(kept / 1e6).toFixed(0)} MB`);
  assert.deepStrictEqual(engine.check("w.kog", walker), small);
  assert.strictEqual(engine.test("c.txt", cases, "w.kog", walker).status, 0);
});

async function main() {
  if (typeof global.gc !== "function") throw new Error("run node with --expose-gc");
  const engine = await createDodarEngine();
  let failed = 0;
  for (const { label, body } of checks) {
    try {
      await body(engine);
    } catch (error) {
      console.log(
        `FAIL ${label}\n  ${String(error.stack || error)
          .split("\n")
          .join("\n  ")}`,
      );
      failed++;
    }
  }
  console.log(`${checks.length - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.log(error);
  process.exitCode = 1;
});
