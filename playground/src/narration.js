// Each step of a run as one sentence, for a screen reader's live region
// and for whoever wants the run in words: what was called on which line,
// what it answered, and where the robot and its rocks are after it.

/** An operation's or a state's name as words: "pick_up_left" is
 * "pick up left". */
export function spoken(name) {
  return String(name).replace(/_+/g, " ").trim();
}

/** What a gripper holds, as a sentence part: "holds rock 7" or "is empty". */
function holding(rock) {
  return rock === 0 ? "is empty" : `holds rock ${rock}`;
}

/** Where the robot is and what its grippers hold. */
export function robotSentence(pos, left, right) {
  const grippers =
    left === 0 && right === 0
      ? "both its grippers are empty"
      : `its left gripper ${holding(left)} and its right gripper ${holding(right)}`;
  return `The robot is on cell ${pos}; ${grippers}.`;
}

/** The sentence of a step: {number, line, name, isState, result (1 true,
 * 0 false, -1 none), pos, left, right} after the step, and `returned`,
 * [{state, value}], the states that returned before it (innermost first),
 * each with its answer (true, false, or null when not known). */
export function stepSentence(step) {
  const parts = [];
  for (const back of step.returned || []) {
    parts.push(
      back.value === null || back.value === undefined
        ? `The state ${spoken(back.state)} ended.`
        : `The state ${spoken(back.state)} answered ${back.value}.`,
    );
  }
  const head = `Step ${step.number}, line ${step.line}:`;
  if (step.isState) {
    parts.unshift(`${head} the state ${spoken(step.name)} starts.`);
    return parts.join(" ");
  }
  const answer = step.result === 1 ? " It answered true." : step.result === 0 ? " It answered false." : "";
  parts.unshift(`${head} ${spoken(step.name)}.${answer}`);
  parts.push(robotSentence(step.pos, step.left, step.right));
  return parts.join(" ");
}

/** A cell of the strip as a screen reader names it. */
export function cellName(cell, rock, robotHere) {
  return `Cell ${cell}: ${rock === 0 ? "empty" : `rock ${rock}`}${robotHere ? ", the robot is here" : ""}`;
}
