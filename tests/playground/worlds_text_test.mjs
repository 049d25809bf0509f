// The worlds the page shows, read by the engine's reader: runs of nothing
// keep their place, an input error is the run's own report with the world
// it names, shown at that world as far as it was read, and the text written back from the worlds reads as the same
// worlds.
//
//   node tests/playground/worlds_text_test.mjs build-wasm/dodar-engine.js
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import { worldsOf, formatWorlds } from "../../playground/src/worlds-text.js";

const createDodarEngine = createRequire(import.meta.url)(path.resolve(process.argv[2]));
const engine = await createDodarEngine();
// The hints are the native ones (engine_test.py compares them): here each
// error and each note must have one, which names the world of its report.
const view = (text) => {
  const shown = worldsOf(engine.readWorlds(text));
  const hint = shown.error ? shown.hint : shown.left && shown.left.hint;
  if (shown.error || shown.left) {
    assert.equal(typeof hint, "string", JSON.stringify(text));
    if (shown.world) assert.match(hint, new RegExp(`world ${shown.world}\\b`), JSON.stringify(text));
  }
  if (shown.error) delete shown.hint;
  if (shown.left) delete shown.left.hint;
  return shown;
};

const cases = [
  ["", { worlds: [] }],
  ["2\n-1\n1 5\n", { worlds: [[], [5]] }],
  [
    "2\n3 0 4 0\n1\n",
    {
      worlds: [[0, 4, 0], []],
      error: "Input error: expected cell 1 of world 2, found end of input",
      place: { line: 4, column: 1 },
      world: 2,
      cell: 1,
    },
  ],
  [
    "1\n2 7 x\n",
    {
      worlds: [[7]],
      error: 'Input error: expected cell 2 of world 1, found "x"',
      place: { line: 2, column: 5 },
      world: 1,
      cell: 2,
    },
  ],
  [
    "two",
    {
      worlds: [],
      error: 'Input error: expected the number of runs, found "two"',
      place: { line: 1, column: 1 },
      world: 0,
      cell: 0,
    },
  ],
  // Words a run never reads: after the last world, or after a first number
  // of 0; the first three, and a mark that more follow.
  ["1\n2 7 0\n  5 x\n", { worlds: [[7, 0]], left: { text: "5 x", place: { line: 3, column: 3 } } }],
  ["0 3 1 0 2", { worlds: [], left: { text: "3 1 0 …", place: { line: 1, column: 3 } } }],
  ["1\n2 7 0\n\n", { worlds: [[7, 0]] }],
];
for (const [text, expected] of cases) assert.deepEqual(view(text), expected, JSON.stringify(text));
assert.deepEqual(worldsOf(null), { worlds: [] });

// What a click writes back reads as the worlds it was written from.
for (const worlds of [[], [[0]], [[1, 0, -3], [], [2147483647, -2147483648]]]) {
  assert.deepEqual(view(formatWorlds(worlds)), { worlds }, JSON.stringify(worlds));
}
console.log("worlds view: passed");
