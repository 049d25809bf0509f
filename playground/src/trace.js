// The step trace that a run writes with ZEVAREV_TRACE set (see
// runtime/trace.c), read into arrays of one entry per step, with the
// stack of waiting states that the program's source gives each step.
import { statesOf, parseBodies, returnAfter } from "./program.js";

export const NO_CELL = -1;
/** The largest world the page keeps: each cell takes a few bytes a step. */
const MOST_CELLS = 50_000_000;

/** The trace's lines as steps and runs. `source` is the program the trace
 * should be of: every step's call must stand on its line there, or this
 * throws an Error that says which step does not fit. */
export function parseTrace(text, source) {
  if (!text.startsWith("zevarev-trace 1\n") && !text.startsWith("zevarev-trace 1\r\n")) {
    throw new Error("This is not a trace: its first line is not \"zevarev-trace 1\".");
  }
  // One entry a line at most.
  let capacity = 1;
  for (let k = text.indexOf("\n"); k !== -1; k = text.indexOf("\n", k + 1)) capacity++;
  const t = {
    line: new Int32Array(capacity), op: new Int32Array(capacity), pos: new Int32Array(capacity),
    left: new Int32Array(capacity), right: new Int32Array(capacity),
    remembered: new Int8Array(capacity), result: new Int8Array(capacity),
    cellAt: new Int32Array(capacity), cellBefore: new Int32Array(capacity),
    cellAfter: new Int32Array(capacity), frame: new Int32Array(capacity),
    names: [], isState: [], frames: [], runs: [], count: 0,
    reports: [],   // the lines that are not the trace's: what the run itself wrote
  };
  const sourceLines = source.split(/\r?\n/);
  const owner = [];   // line -> the state declared around it
  for (const s of statesOf(source)) for (let l = s.first; l <= s.last; l++) owner[l] = s.name;
  const nameIds = new Map();
  const checkedLines = [];   // per name: the lines where its call was found
  const byHash = new Map();  // a hash of a name's characters -> the names' ids
  const nameId = (name, isState) => {
    const key = (isState ? "s:" : "b:") + name;
    let id = nameIds.get(key);
    if (id === undefined) {
      id = t.names.length;
      t.names.push(name);
      t.isState.push(isState);
      checkedLines.push(new Set());
      nameIds.set(key, id);
    }
    return id;
  };
  let run = null, world = null, offset = 0;
  let pos = 0, left = 0, right = 0, remembered = -1, frame = -1;
  const newFrame = (state, parent, calledAt) => {
    t.frames.push({ state, parent, calledAt, depth: parent < 0 ? 0 : t.frames[parent].depth + 1,
      lastLine: 0, lastName: "", lastResult: null, returns: null });
    return t.frames.length - 1;
  };
  // A state that returns: what it returned follows from its last call's
  // result and its statements, and is its caller's last result.
  const bodies = parseBodies(source);
  const leave = (f) => {
    const left = t.frames[f];
    left.returns = bodies ? returnAfter(bodies.get(left.state), left.lastLine, left.lastName, left.lastResult) : null;
    if (left.parent >= 0) t.frames[left.parent].lastResult = left.returns;
    return left.parent;
  };

  // The number at p ("-" alone is an empty cell, 0); p moves past it.
  let p = 0, end = 0;
  const number = () => {
    let negative = false, value = 0;
    if (text.charCodeAt(p) === 45) {
      negative = true;
      p++;
    }
    for (let c = text.charCodeAt(p); c >= 48 && c <= 57; c = text.charCodeAt(++p)) value = value * 10 + c - 48;
    return negative ? -value : value;
  };
  const wordEnd = (from) => {
    let k = from;
    while (k < end && text.charCodeAt(k) !== 32) k++;
    return k;
  };
  const has = (word) => text.startsWith(word, p);

  for (let i = text.indexOf("\n") + 1; i > 0 && i < text.length; i = end + 1) {
    end = text.indexOf("\n", i);
    if (end === -1) end = text.length;
    if (end > i && text.charCodeAt(end - 1) === 13) end--;   // written in text mode on Windows
    const c = text.charCodeAt(i);
    if (c >= 48 && c <= 57) {
      if (!run) continue;
      p = i;
      const number1 = number();
      if (!has(" L")) continue;
      p += 2;
      const line = number();
      p++;
      const isState = has("state ");
      if (isState) p += 6;
      // The name's id, found by a hash of its characters without making
      // a string of them: a step is one of a million.
      let hash = isState ? 7 : 3, nameEnd = p;
      for (let ch = text.charCodeAt(nameEnd); nameEnd < end && ch !== 32; ch = text.charCodeAt(++nameEnd)) {
        hash = (hash * 31 + ch) | 0;
      }
      let id = -1;
      for (const candidate of byHash.get(hash) || []) {
        const known = t.names[candidate];
        if (t.isState[candidate] === isState && known.length === nameEnd - p && text.startsWith(known, p)) id = candidate;
      }
      const name = id < 0 ? text.slice(p, nameEnd) : t.names[id];
      if (id < 0) {
        id = nameId(name, isState);
        if (!byHash.has(hash)) byHash.set(hash, []);
        byHash.get(hash).push(id);
      }
      p = nameEnd;
      const s = t.count++;
      if (!checkedLines[id].has(line)) {
        const lineText = sourceLines[line - 1];
        if (lineText === undefined || !callsOn(lineText, name)) {
          throw new Error(`This trace is not of the program in the editor: its step ${number1} of run ` +
            `${run.number} calls ${name} on line ${line}, where the program has no such call.`);
        }
        checkedLines[id].add(line);
      }
      t.line[s] = line;
      t.op[s] = id;
      t.result[s] = -1;
      t.cellAt[s] = NO_CELL;
      // The state the call stands in: states that returned are left.
      const here = owner[line];
      while (frame >= 0 && t.frames[frame].state !== here && t.frames[frame].parent >= 0) frame = leave(frame);
      const caller = t.frames[frame];
      caller.lastLine = line;
      caller.lastName = name;
      caller.lastResult = true;
      if (isState) {
        caller.lastResult = null;
        frame = newFrame(name, frame, line);
      } else {
        while (p < end) {
          p++;   // the blank before each part
          if (has("pos=")) { p += 4; pos = number(); }
          else if (has("left=")) { p += 5; left = number(); }
          else if (has("right=")) { p += 6; right = number(); }
          else if (has("cell=")) {
            p += 5;
            const v = number();
            t.cellAt[s] = pos;
            t.cellBefore[s] = world[pos + offset];
            t.cellAfter[s] = v;
            world[pos + offset] = v;
          } else if (has("remembered=")) { p += 11; remembered = has("true") ? 1 : 0; p = wordEnd(p); }
          else if (has("true")) { t.result[s] = 1; p += 4; }
          else if (has("false")) { t.result[s] = 0; p += 5; }
          else p = wordEnd(p);
        }
        if (t.result[s] === 0) caller.lastResult = false;
      }
      t.pos[s] = pos;
      t.left[s] = left;
      t.right[s] = right;
      t.remembered[s] = remembered;
      t.frame[s] = frame;
    } else if (text.startsWith("run ", i)) {
      const m = /^run (\d+) size (-?\d+) world ?(.*)$/.exec(text.slice(i, end));
      if (!m) continue;
      const size = Number(m[2]);
      if (size > MOST_CELLS) throw new Error(`Its run ${m[1]} has a world of ${size} cells; the page shows worlds of up to ${MOST_CELLS.toLocaleString("en")}.`);
      const cells = m[3] ? m[3].split(" ").map((w) => (w === "-" ? 0 : Number(w))) : [];
      offset = 1000 + size;
      world = new Int32Array(size + 2 * offset);
      world.set(cells, offset);
      run = { number: Number(m[1]), size, cells: Int32Array.from(cells), offset, first: t.count,
        count: 0, end: null, error: null, repeats: 0 };
      t.runs.push(run);
      pos = 0; left = 0; right = 0; remembered = -1;
      frame = newFrame("main", -1, 0);
      run.rootFrame = frame;
    } else if (text.startsWith("end ", i) && run) {
      run.count = t.count - run.first;
      while (frame >= 0) frame = leave(frame);
      run.end = text.slice(i, end).replace(/^end \d+ world ?/, "");
    } else if (text.startsWith("error L", i) && run) {
      const m = /^error L(-?\d+) (.*)$/.exec(text.slice(i, end));
      if (!m) { t.reports.push(text.slice(i, end)); continue; }
      run.count = t.count - run.first;
      run.error = { line: Number(m[1]), message: m[2] };
      if (/endless loop/.test(m[2]) && run.count > 1) {
        run.repeats = repeatedStep(t, run);
      }
    } else {
      t.reports.push(text.slice(i, end));
    }
  }
  if (run && !run.end && !run.error) run.count = t.count - run.first;
  return t;
}

/** Whether the source line `text` has the word `name` (a name from a file:
 * any characters but blanks). */
function callsOn(text, name) {
  const isNameChar = (c) => c !== undefined && /[A-Za-z0-9_\u00C0-\u00FF]/.test(c);
  for (let at = text.indexOf(name); at !== -1; at = text.indexOf(name, at + 1)) {
    if (!isNameChar(text[at - 1]) && !isNameChar(text[at + name.length])) return true;
  }
  return false;
}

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

/** The frame of the state in which step `i`'s call stands. */
function callFrame(t, i) {
  return t.isState[t.op[i]] ? t.frames[t.frame[i]].parent : t.frame[i];
}

/** A run stopped as caught in an endless loop stopped at a call whose
 * configuration is that of an earlier call: the robot, grippers, the
 * remembered value, the strip, the call about to run and the waiting
 * states. The run compares each call with one kept at call 1, 2, 4, 8, ...
 * so the earlier call is the last such number below the stopped one whose
 * configuration is the same. Returns its number, or 0. */
function repeatedStep(t, run) {
  const stopped = run.count;
  const now = stateBefore(t, run, stopped);
  const sameStack = (a, b) => {
    for (; a >= 0 && b >= 0; a = t.frames[a].parent, b = t.frames[b].parent) {
      if (t.frames[a].state !== t.frames[b].state || t.frames[a].calledAt !== t.frames[b].calledAt) return false;
    }
    return a === b || (a < 0 && b < 0);
  };
  let k = 1;
  while (k * 2 < stopped) k *= 2;
  for (; k >= 1; k /= 2) {
    const then = stateBefore(t, run, k);
    const a = run.first + k - 1, b = run.first + stopped - 1;
    if (t.line[a] === t.line[b] && t.op[a] === t.op[b] && then.pos === now.pos &&
        then.left === now.left && then.right === now.right && then.remembered === now.remembered &&
        then.world.every((v, i) => v === now.world[i])) {
      if (sameStack(callFrame(t, a), callFrame(t, b))) return k;
    }
  }
  return 0;
}
