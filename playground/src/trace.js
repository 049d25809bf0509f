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
  return s <= 1
    ? { world, pos: 0, left: 0, right: 0, remembered: -1, frame: run.rootFrame }
    : {
        world,
        pos: t.pos[last],
        left: t.left[last],
        right: t.right[last],
        remembered: t.remembered[last],
        frame: t.frame[last],
      };
}

/** Frame `f` of the trace, whose frames are columns (engine.readTrace's
 * frameColumns): {state, parent, calledAt, depth, returns}, `returns` true,
 * false or null when not known; the same object each time it is asked. */
export function frameAt(t, f) {
  if (!t.frameCache) t.frameCache = new Map();
  let frame = t.frameCache.get(f);
  if (!frame) {
    const { state, parent, calledAt, depth, returns } = t.frames;
    frame = {
      state: t.frameStates[state[f]],
      parent: parent[f],
      calledAt: calledAt[f],
      depth: depth[f],
      returns: returns[f] < 0 ? null : returns[f] === 1,
    };
    t.frameCache.set(f, frame);
  }
  return frame;
}

/** The stack of states from `frame` down: [{state, calledAt}], main first. */
export function stackOf(t, frame) {
  const stack = [];
  for (let f = frame; f >= 0; f = frameAt(t, f).parent) stack.unshift(frameAt(t, f));
  return stack;
}
