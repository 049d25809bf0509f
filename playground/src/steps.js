// Where the page stands in a run it watches: the run of which world, the
// step shown, and the strip as it is after that step. The strip moves from
// step to step by the cell each step changed, forward with the value after
// it and back with the value before, so that a jump costs the steps between
// and never a replay from the start. No page here: a plain value over the
// trace's arrays, which the page draws.
import { NO_CELL } from "./trace.js";

/** At the start of run `runIndex` of `trace`: {runIndex, step: 0, world,
 * at}, `world` the strip (cells from -run.offset) after step `at`. */
export function startOf(trace, runIndex) {
  const run = trace.runs[runIndex];
  const world = new Int32Array(run.size + 2 * run.offset);
  world.set(run.cells, run.offset);
  return { runIndex, step: 0, world, at: 0 };
}

/** `place` moved to step `s` of its run (0: before any step), kept within
 * the run's steps; returns the step it is at. */
export function moveTo(trace, place, s) {
  const t = trace,
    run = t.runs[place.runIndex];
  s = Math.max(0, Math.min(run.count, s));
  while (place.at < s) {
    const k = run.first + place.at;
    if (t.cellAt[k] !== NO_CELL) place.world[t.cellAt[k] + run.offset] = t.cellAfter[k];
    place.at++;
  }
  while (place.at > s) {
    place.at--;
    const k = run.first + place.at;
    if (t.cellAt[k] !== NO_CELL) place.world[t.cellAt[k] + run.offset] = t.cellBefore[k];
  }
  place.step = s;
  return s;
}

/** Where Step (`delta` 1) or Step back (-1) goes from `place`: {runIndex,
 * step}. Past a run's end, the next world's run from its start; back from
 * a start, the end of the world before. */
export function stepFrom(trace, place, delta) {
  const { runIndex, step } = place,
    runs = trace.runs;
  if (delta > 0 && step >= runs[runIndex].count && runIndex + 1 < runs.length)
    return { runIndex: runIndex + 1, step: 0 };
  if (delta < 0 && step === 0 && runIndex > 0) return { runIndex: runIndex - 1, step: runs[runIndex - 1].count };
  return { runIndex, step: Math.max(0, Math.min(runs[runIndex].count, step + delta)) };
}

/** The run Step back shows first when no run is shown yet: the one that
 * failed, or the last. */
export function lastOrFailed(trace) {
  const failed = trace.runs.findIndex((r) => r.error);
  return failed >= 0 ? failed : trace.runs.length - 1;
}

/** The first step after `place` that runs one of `lines` (a Set), in its
 * run or a later world's: {runIndex, step}, or null. */
export function nextBreakpoint(trace, place, lines) {
  for (let r = place.runIndex; r < trace.runs.length; r++) {
    const run = trace.runs[r];
    for (let s = r === place.runIndex ? place.step + 1 : 1; s <= run.count; s++) {
      if (lines.has(trace.line[run.first + s - 1])) return { runIndex: r, step: s };
    }
  }
  return null;
}

/** What step `k` of the trace did, as the page says it: "call walk", or
 * a built-in's name with its result ("move_right, true"). */
export function describeStep(t, k) {
  const name = t.names[t.op[k]];
  if (t.isState[t.op[k]]) return `call ${name}`;
  const result = t.result[k] < 0 ? "" : t.result[k] ? ", true" : ", false";
  return `${name}${result}`;
}

/** Playing at `speed` steps a second: the whole steps that `ms` more
 * milliseconds are worth, with what is left of a step over from before
 * (`owed`): {steps, owed}. */
export function stepsDue(owed, ms, speed) {
  const due = owed + (ms / 1000) * speed;
  const steps = Math.floor(due);
  return { steps, owed: due - steps };
}
