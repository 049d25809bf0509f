// What the page says in words: how Run went, the step label, and a
// proof's report read from dodar's lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import { runSummary, namingWorld, stepLabel, worldSaid, errorSentence } from "../../../playground/src/outcome.js";
import { readProof, endInWords } from "../../../playground/src/proof-words.js";

test("how Run went, for each way a run ends", () => {
  const cases = [
    [{ status: 0, stderr: "" }, 1, false, { kind: "ok", text: "The robot finished its world." }],
    [{ status: 0, stderr: "" }, 3, false, { kind: "ok", text: "The robot finished all 3 worlds." }],
    [
      { status: 1, stderr: "Error on line 7: The ground already contains rocks.\n" },
      2,
      false,
      { kind: "error", text: "The robot stopped at line 7: the ground already contains rocks." },
    ],
    [
      { status: 1, stderr: "Error on line 2: Robot has nothing to put down\n" },
      1,
      false,
      { kind: "error", text: "The robot stopped at line 2: the robot has nothing to put down." },
    ],
    [
      { status: 1, stderr: 'Input error: expected cell 2 of world 2, found "x".\n' },
      2,
      false,
      { kind: "error", text: 'The worlds\' text has a mistake: expected cell 2 of world 2, found "x".' },
    ],
    [
      { status: 1, stderr: "p.kog:1:14: error: ...\n" },
      1,
      true,
      { kind: "error", text: "The program has problems, so it did not run: the list under it says which." },
    ],
    [{ status: 3, stderr: "" }, 1, false, { kind: "error", text: "The run ended with status 3: the output says why." }],
  ];
  for (const [result, worlds, problems, expected] of cases)
    assert.deepEqual(runSummary(result, worlds, problems), expected, result.stderr);
});

test("of several worlds, the one where the robot stopped is named", () => {
  const stopped = { kind: "error", text: "The robot stopped at line 7: x." };
  const runs = [
    { number: 1, error: null },
    { number: 2, error: { line: 7 } },
  ];
  assert.equal(namingWorld(stopped, runs, 2).text, "In world 2, the robot stopped at line 7: x.");
  assert.equal(namingWorld(stopped, runs, 1), stopped);
  assert.equal(namingWorld(stopped, [{ number: 1, error: null }], 2), stopped);
});

test("the step label says the end only at an end the run has", () => {
  const ended = { count: 1234, end: "7 5", error: null, partial: false };
  assert.deepEqual(
    [
      stepLabel(ended, 3),
      stepLabel(ended, 1234),
      stepLabel({ ...ended, end: null, error: { line: 1 } }, 1234),
      stepLabel({ ...ended, end: null, partial: true }, 1234),
    ],
    ["step 3 of 1,234", "step 1,234 of 1,234, the end", "step 1,234 of 1,234, the end", "step 1,234 of 1,234+"],
  );
});

test("a proof's report, read", () => {
  const differs =
    "p.kog: differs from the model on a world of 2 cells (12 classes, ...)\n  world: 2 3 0\n" +
    "  model: final: - 3\n  program: Error on line 5: The ground already contains rocks.\n";
  assert.deepEqual(readProof(differs), {
    verdict: "differs",
    modelUnknown: false,
    classes: 12,
    world: [3, 0],
    model: "final: - 3",
    program: "Error on line 5: The ground already contains rocks.",
    idle: null,
  });
  assert.equal(readProof("p.kog: does not compile\n").verdict, "other");
  assert.deepEqual(
    [
      "final: - 3",
      "final from -1: 4 -",
      "Error on line 5: The ground already contains rocks.",
      "Error on line 3: The run was stopped after 100000000 calls, the most it may make.",
    ].map(endInWords),
    [
      "the strip ends as: empty, rock 3",
      "the strip ends as: rock 4, empty (from cell -1)",
      "stops with an error on line 5: The ground already contains rocks.",
      "was stopped on line 3 after 100,000,000 calls, without an end",
    ],
  );
});

test("a long world's line is cut in sentences, a short one kept", () => {
  assert.equal(worldSaid("1 - 3"), "1 - 3");
  assert.equal(worldSaid("1 2 3", 3), "1 2 3");
  assert.equal(worldSaid("1 2 3 4 5", 3), "1 2 3 … (5 cells in all)");
  assert.equal(worldSaid(Array(10000).fill("7").join(" ")).endsWith("7 … (10,000 cells in all)"), true);
  assert.equal(worldSaid(""), "");
});

test("a recursion is told at its call, with the state's line for what it is", () => {
  assert.equal(
    errorSentence({ line: 9, message: "Recursion is not possible", kind: "Recursion" }, 15),
    "The robot stopped at line 15: it called the state of line 9 while that state was still running, and recursion is not possible.",
  );
  assert.equal(
    errorSentence({ line: 7, message: "Robot is caught in an endless loop.", kind: "EndlessLoop" }, 7),
    "The robot stopped at line 7: the robot is caught in an endless loop.",
  );
});
