// What the page says of a run in words, for a student: how Run went, and
// where the steps shown stand. Plain text from what a run printed and from
// the trace's runs; the page puts it in its labels.

/** A run-time error's message inside a sentence: "The robot stopped at
 * line 7: the ground already contains rocks." */
export function stoppedAt(line, message) {
  const words = message.replace(/^Robot /, "the robot ");
  return `The robot stopped at line ${line}: ${words.charAt(0).toLowerCase()}${words.slice(1)}${/[.!?]$/.test(words) ? "" : "."}`;
}

/** How a run stopped by `error` ({line, message, kind}) at the call on
 * `callLine` ended, in a sentence. The report of a recursion names the
 * line of the state called again, not of the call: the sentence names
 * both, each for what it is. */
export function errorSentence(error, callLine) {
  if (error.kind === "Recursion" && callLine && callLine !== error.line) {
    return (
      `The robot stopped at line ${callLine}: it called the state of line ${error.line} while that state was ` +
      "still running, and recursion is not possible."
    );
  }
  return stoppedAt(error.line, error.message);
}

/** A sentence for a student of how Run went: {kind, text}, from what the
 * run printed, the number of `worlds` and whether the program `hasProblems`. */
export function runSummary(result, worlds, hasProblems) {
  const error = /^Error on line (\d+): (.*)$/m.exec(result.stderr);
  const input = /^Input error: (.*)$/m.exec(result.stderr);
  if (result.status === 0) {
    return {
      kind: "ok",
      text: worlds === 1 ? "The robot finished its world." : `The robot finished all ${worlds} worlds.`,
    };
  }
  if (error) return { kind: "error", text: stoppedAt(error[1], error[2]) };
  if (input) return { kind: "error", text: `The worlds' text has a mistake: ${input[1]}.`.replace(/\.\.$/, ".") };
  if (hasProblems) {
    return { kind: "error", text: "The program has problems, so it did not run: the list under it says which." };
  }
  return { kind: "error", text: `The run ended with status ${result.status}: the output says why.` };
}

/** Run's sentence `summary` once the trace tells which world's run failed:
 * of several worlds, it names the world where the robot stopped. */
export function namingWorld(summary, runs, worlds) {
  const failed = runs.find((r) => r.error);
  return failed && summary.kind === "error" && worlds > 1 && /^The robot stopped/.test(summary.text)
    ? { kind: summary.kind, text: `In world ${failed.number}, t${summary.text.slice(1)}` }
    : summary;
}

/** The label of step `s` of `run`: "step 3 of 10", with "+" while more
 * steps are on their way, and ", the end" at an end the run has. */
export function stepLabel(run, s) {
  const atEnd = s === run.count && !run.partial && (run.end !== null || run.error);
  return `step ${s.toLocaleString("en")} of ${run.count.toLocaleString("en")}${run.partial ? "+" : ""}${atEnd ? ", the end" : ""}`;
}

/** The most cells of a world's line that the page writes out in a
 * sentence; the output keeps the whole line. */
export const MOST_CELLS_SAID = 60;

/** A world's line as printed ("3 - 5"), cut after `most` cells with how
 * many there are in all: a line of 10,000 cells in a label costs the page
 * a long layout, and no one reads it there. */
export function worldSaid(line, most = MOST_CELLS_SAID) {
  let at = -1;
  for (let cells = 0; cells < most; cells++) {
    at = line.indexOf(" ", at + 1);
    if (at === -1) return line;
  }
  const all = line.split(" ").length;
  return `${line.slice(0, at)} … (${all.toLocaleString("en")} cells in all)`;
}
