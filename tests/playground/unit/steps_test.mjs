// The step index of a watched run: moving the strip forward and back by the
// cells each step changed, Step and Step back across worlds, breakpoints,
// and the steps a moment of playing is worth.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startOf, moveTo, stepFrom, lastOrFailed, nextBreakpoint, stepsDue } from "../../../playground/src/steps.js";

const NO = -1;
// Two worlds: the first of 3 cells [7 0 5] whose 3 steps take the 7 (cell
// 0), leave cell 1 and put the 7 down there; the second of 1 cell, 2 steps,
// failed.
const trace = {
  line: Int32Array.from([3, 4, 5, 3, 9]),
  cellAt: Int32Array.from([0, NO, 1, 0, NO]),
  cellBefore: Int32Array.from([7, 0, 0, 9, 0]),
  cellAfter: Int32Array.from([0, 0, 7, 0, 0]),
  runs: [
    { number: 1, first: 0, count: 3, size: 3, offset: 2, cells: Int32Array.from([7, 0, 5]), error: null },
    { number: 2, first: 3, count: 2, size: 1, offset: 2, cells: Int32Array.from([9]), error: { line: 9 } },
  ],
};
const cells = (place, run) => [...place.world.slice(run.offset, run.offset + run.size)];

test("the strip after each step, forward, back and by jumps", () => {
  const place = startOf(trace, 0),
    run = trace.runs[0];
  const seen = [0, 1, 2, 3, 1, 0, 3, 0].map((s) => [moveTo(trace, place, s), cells(place, run)]);
  assert.deepEqual(seen, [
    [0, [7, 0, 5]],
    [1, [0, 0, 5]],
    [2, [0, 0, 5]],
    [3, [0, 7, 5]],
    [1, [0, 0, 5]],
    [0, [7, 0, 5]],
    [3, [0, 7, 5]],
    [0, [7, 0, 5]],
  ]);
  assert.deepEqual([moveTo(trace, place, 99), moveTo(trace, place, -4)], [3, 0], "kept within the run");
  const second = startOf(trace, 1);
  moveTo(trace, second, 1);
  assert.deepEqual(cells(second, trace.runs[1]), [0], "a later run's steps start at its own first");
});

test("Step and Step back go on into the next world and back into the one before", () => {
  const cases = [
    [{ runIndex: 0, step: 1 }, 1, { runIndex: 0, step: 2 }],
    [{ runIndex: 0, step: 3 }, 1, { runIndex: 1, step: 0 }],
    [{ runIndex: 1, step: 2 }, 1, { runIndex: 1, step: 2 }],
    [{ runIndex: 1, step: 0 }, -1, { runIndex: 0, step: 3 }],
    [{ runIndex: 0, step: 0 }, -1, { runIndex: 0, step: 0 }],
  ];
  for (const [from, delta, to] of cases)
    assert.deepEqual(stepFrom(trace, from, delta), to, JSON.stringify([from, delta]));
  assert.equal(lastOrFailed(trace), 1);
  assert.equal(lastOrFailed({ runs: [{}, {}, {}] }), 2);
});

test("a breakpoint's next step is after the one shown, in this world or a later one", () => {
  assert.deepEqual(nextBreakpoint(trace, { runIndex: 0, step: 0 }, new Set([3])), { runIndex: 0, step: 1 });
  assert.deepEqual(nextBreakpoint(trace, { runIndex: 0, step: 1 }, new Set([3])), { runIndex: 1, step: 1 });
  assert.equal(nextBreakpoint(trace, { runIndex: 1, step: 1 }, new Set([3, 4])), null);
});

test("playing: the steps due add up over frames, whatever the frames' lengths", () => {
  let owed = 0,
    steps = 0;
  for (const ms of [16, 17, 16, 300, 1, 650]) {
    const due = stepsDue(owed, ms, 5);
    steps += due.steps;
    owed = due.owed;
  }
  assert.equal(steps, 5); // 1000 ms at 5 steps a second
  assert.deepEqual(stepsDue(0.5, 100, 5), { steps: 1, owed: 0 });
});
