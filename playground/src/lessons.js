// Lessons: an exercise pack (grading/exercise_pack.h has its format) as the
// page teaches it, in plain values and words, without the page: which
// text is a pack, what the browser keeps of a course (which exercises are
// solved), the goal a visible case asks for, and what a check's verdicts
// say to a student.

/** Whether `text` is an exercise pack: its first line other than blanks
 * and comments is "dodar-pack 1". */
export function isPack(text) {
  for (const line of String(text).split(/\r?\n/)) {
    const trimmed = line.trim();
    if (trimmed === "" || trimmed.startsWith("#")) continue;
    return trimmed === "dodar-pack 1";
  }
  return false;
}

/** The name the browser keeps a pack's progress under: "first-hour" for
 * the built-in course, another from the text of any other pack. */
export function packId(text, builtIn) {
  if (text === builtIn) return "first-hour";
  let hash = 0x811c9dc5; // FNV-1a, 32 bits
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193) >>> 0;
  return "pack-" + hash.toString(36);
}

/** A course's progress as the browser kept it (JSON, or null): {solved:
 * [names]}; anything unreadable is no progress. */
export function readProgress(json) {
  try {
    const kept = JSON.parse(json);
    if (kept && Array.isArray(kept.solved)) return { solved: kept.solved.filter((n) => typeof n === "string") };
  } catch {
    /* nothing kept, or not readable */
  }
  return { solved: [] };
}

/** `progress` with the exercise `name` solved. */
export function withSolved(progress, name) {
  return progress.solved.includes(name) ? progress : { solved: [...progress.solved, name] };
}

/** The exercise after `name` in `pack` that is not solved yet, the first
 * after it if all are, or null after the last one. */
export function nextExercise(pack, name, progress) {
  const at = pack.exercises.findIndex((e) => e.name === name);
  const after = pack.exercises.slice(at + 1);
  const open = after.find((e) => !progress.solved.includes(e.name));
  const next = open || after[0];
  return next ? next.name : null;
}

/** What a visible case asks for, over the cells worth drawing: {from, to,
 * start, goal, robot, left, right, error}. `start` and `goal` hold a
 * rock (0 for none) for each cell from `from` to `to`; `robot` is the cell
 * the robot must end on, or null for any; `left` and `right` what each
 * gripper must hold (null for anything, 0 for nothing); `error` the error
 * the run must end with, or null. */
export function goalOf(testCase) {
  const world = testCase.world || [];
  const final = testCase.final || [];
  const finalFrom = testCase.finalFrom || 0;
  const robot = testCase.robot ?? null;
  const from = Math.min(0, final.length ? finalFrom : 0, robot ?? 0);
  const to = Math.max(world.length, finalFrom + final.length, (robot ?? 0) + 1) - 1;
  const start = [],
    goal = [];
  for (let c = from; c <= to; c++) {
    start.push(c >= 0 && c < world.length ? world[c] : 0);
    goal.push(c >= finalFrom && c < finalFrom + final.length ? final[c - finalFrom] : 0);
  }
  return {
    from,
    to,
    start,
    goal,
    robot,
    left: testCase.left ?? null,
    right: testCase.right ?? null,
    error: testCase.error || null,
  };
}

const rocksOf = (cells, from) => cells.map((v, i) => (v ? `rock ${v} on cell ${from + i}` : null)).filter(Boolean);
const listed = (items) => (items.length < 2 ? items.join("") : `${items.slice(0, -1).join(", ")} and ${items.at(-1)}`);

/** A goal in words: where the rocks must be, where the robot must stand,
 * what it must hold. */
export function goalWords(goal) {
  if (goal.error) return `The robot must stop with the error "${goal.error}".`;
  const rocks = rocksOf(goal.goal, goal.from);
  const parts = [
    rocks.length ? `At the end: ${listed(rocks)}, and no other rock.` : "At the end: no rock on the strip.",
  ];
  parts.push(goal.robot === null ? "The robot may stand anywhere." : `The robot stands on cell ${goal.robot}.`);
  for (const [side, held] of [
    ["left", goal.left],
    ["right", goal.right],
  ]) {
    if (held !== null) parts.push(`Its ${side} gripper ${held ? `holds rock ${held}` : "is empty"}.`);
  }
  return parts.join(" ");
}

/** The start of a goal's world in words. */
export function startWords(goal) {
  const rocks = rocksOf(goal.start, goal.from);
  return `At the start: ${rocks.length ? listed(rocks) : "no rock"}; the robot stands on cell 0.`;
}

/** What a check's report of one program says to a student: {solved,
 * summary, shown: [{name, passed, text}], hidden, more}. `hidden` is one
 * sentence for all the cases whose worlds are not shown, or "" without
 * any; `more` a word of advice when only those fail. */
export function verdictWords(program) {
  if (program.compile_errors) {
    return {
      solved: false,
      summary: "The program has problems, so it did not run: the list under it says which.",
      shown: [],
      hidden: "",
      more: "",
    };
  }
  const cases = program.cases;
  const passes = (c) => c.verdict === "passed";
  const shown = cases
    .filter((c) => c.visibility === "visible")
    .map((c) => ({
      name: c.name,
      passed: passes(c),
      text: passes(c) ? `${c.name}: passes.` : `${c.name}: ${c.detail ? sentence(c.detail) : "does not pass yet."}`,
    }));
  const hiddenCases = cases.filter((c) => c.visibility !== "visible");
  const solved = cases.every(passes);
  const passed = cases.filter(passes).length;
  return {
    solved,
    summary: solved
      ? cases.length === 1
        ? "The world passes."
        : `All ${cases.length} worlds pass.`
      : `${passed} of ${cases.length} world${cases.length === 1 ? "" : "s"} pass${cases.length === 1 ? "es" : ""}.`,
    shown,
    hidden: hiddenWords(hiddenCases.filter(passes).length, hiddenCases.length),
    more:
      !solved && shown.length > 0 && shown.every((c) => c.passed)
        ? "Your program must work on other worlds too, not only on the ones shown."
        : "",
  };
}

/** The verdict of the cases not shown: "1 more world, not shown, passes." */
export function hiddenWords(passed, count) {
  if (!count) return "";
  const worlds = `${count} more world${count === 1 ? "" : "s"}, not shown`;
  if (passed === count) return `${worlds}, ${count === 1 ? "passes" : "pass"}.`;
  if (passed === 0) return `${worlds}, ${count === 1 ? "does" : "do"} not pass yet.`;
  const failing = count - passed;
  return `${worlds}: ${passed} pass${passed === 1 ? "es" : ""}, ${failing} ${failing === 1 ? "does" : "do"} not yet.`;
}

/** A detail of a check as a sentence: its first letter as it is, a full
 * stop at its end. */
function sentence(text) {
  return /[.!?]$/.test(text) ? text : text + ".";
}
