// What the page asks of a step trace that the engine has read
// (engine.readTrace, in the worker): the world before a step and the stack
// of waiting states.
export const NO_CELL = -1;

/** The world (cells from -offset) before step `s` of `run` (s counts from
 * 1; 1 is the input), and the robot and grippers then. */
export function stateBefore(t, run, s) {
  const world = new Int32Array(run.size + 2 * run.offset);
  world.set(run.cells, run.offset);
  for (let k = run.first; k < run.first + s - 1; k++) {
    if (t.cellAt[k] !== NO_CELL) world[t.cellAt[k] + run.offset] = t.cellAfter[k];
  }
  const last = run.first + s - 2;
  return s <= 1 ? { world, pos: 0, left: 0, right: 0, remembered: -1, frame: run.rootFrame }
    : { world, pos: t.pos[last], left: t.left[last], right: t.right[last],
      remembered: t.remembered[last], frame: t.frame[last] };
}

/** The stack of states from `frame` down: [{state, calledAt}], main first. */
export function stackOf(t, frame) {
  const stack = [];
  for (let f = frame; f >= 0; f = t.frames[f].parent) stack.unshift(t.frames[f]);
  return stack;
}
