// A run's steps in words: calls, answers, states that start and end, and
// where the robot and its rocks are.
import { test } from "node:test";
import assert from "node:assert/strict";
import { stepSentence, robotSentence, cellName, spoken } from "../../../playground/src/narration.js";

test("each kind of step reads as one plain sentence", () => {
  const cases = [
    [
      { number: 12, line: 14, name: "move_right", isState: false, result: -1, pos: 3, left: 7, right: 0 },
      "Step 12, line 14: move right. The robot is on cell 3; its left gripper holds rock 7 and its right gripper is empty.",
    ],
    [
      { number: 3, line: 5, name: "if_empty_left", isState: false, result: 1, pos: 0, left: 0, right: 0 },
      "Step 3, line 5: if empty left. It answered true. The robot is on cell 0; both its grippers are empty.",
    ],
    [
      { number: 4, line: 2, name: "find_gap", isState: true, result: -1, pos: 0, left: 0, right: 0 },
      "Step 4, line 2: the state find gap starts.",
    ],
    [
      {
        number: 9,
        line: 3,
        name: "move_left",
        isState: false,
        result: -1,
        pos: -1,
        left: 0,
        right: 2,
        returned: [
          { state: "find_gap", value: true },
          { state: "walk", value: null },
        ],
      },
      "Step 9, line 3: move left. The state find gap answered true. The state walk ended. " +
        "The robot is on cell -1; its left gripper is empty and its right gripper holds rock 2.",
    ],
    [
      { number: 1, line: 1, name: "if_tilt_left", isState: false, result: 0, pos: 0, left: -4, right: 0 },
      "Step 1, line 1: if tilt left. It answered false. The robot is on cell 0; its left gripper holds rock -4 and its right gripper is empty.",
    ],
  ];
  for (const [step, sentence] of cases) assert.equal(stepSentence(step), sentence);
});

test("names, the robot and cells in words", () => {
  assert.equal(spoken("pick__up_right"), "pick up right");
  assert.equal(
    robotSentence(5, 1, 2),
    "The robot is on cell 5; its left gripper holds rock 1 and its right gripper holds rock 2.",
  );
  assert.equal(cellName(-2, 0, true), "Cell -2: empty, the robot is here");
  assert.equal(cellName(3, 8, false), "Cell 3: rock 8");
});
