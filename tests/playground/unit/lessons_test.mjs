// Lessons without the page: which text is a pack, what the browser keeps
// of a course, the goal a case asks for, the verdicts in words, and the
// links that open a lesson.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  goalOf,
  goalWords,
  hiddenWords,
  isPack,
  nextExercise,
  packId,
  readProgress,
  startWords,
  verdictWords,
  withSolved,
} from "../../../playground/src/lessons.js";
import { lessonLinkTo, readLessonLink, readLink } from "../../../playground/src/share.js";

test("a pack is told by its first line, comments and blanks aside", () => {
  assert.equal(isPack("\n# a course\ndodar-pack 1\ntitle: x\n"), true);
  assert.equal(isPack("dodar-pack 1\r\n"), true);
  assert.equal(isPack("dodar-cases 2\ncase: a\n"), false);
  assert.equal(isPack("state main { return true; }\n# dodar-pack 1\n"), false);
  assert.equal(isPack(""), false);
});

test("progress: kept, read back, and the next exercise not solved yet", () => {
  const pack = { exercises: ["a", "b", "c", "d"].map((name) => ({ name })) };
  let progress = readProgress(null);
  assert.deepEqual(progress, { solved: [] });
  progress = withSolved(withSolved(progress, "a"), "c");
  assert.deepEqual(readProgress(JSON.stringify(withSolved(progress, "a"))), { solved: ["a", "c"] });
  assert.equal(nextExercise(pack, "a", progress), "b");
  assert.equal(nextExercise(pack, "b", progress), "d", "a solved one is passed over");
  assert.equal(nextExercise(pack, "d", progress), null, "after the last");
  assert.equal(nextExercise(pack, "b", { solved: ["a", "b", "c", "d"] }), "c", "all solved: the next one");
  for (const broken of ["{", "[]", '{"solved": 3}', '"x"'])
    assert.deepEqual(readProgress(broken), { solved: [] }, broken);
  assert.deepEqual(readProgress('{"solved": ["a", 3]}'), { solved: ["a"] });
  assert.equal(packId("x", "x"), "first-hour");
  assert.notEqual(packId("dodar-pack 1\ntitle: a\n", "x"), packId("dodar-pack 1\ntitle: b\n", "x"));
});

test("a goal: the cells worth drawing, at the start and the end, and in words", () => {
  const cases = [
    [
      "the robot must end on cell 1",
      { world: [0, 0, 0], finalFrom: 0, final: [0], robot: 1, left: null, right: null },
      { from: 0, to: 2, start: [0, 0, 0], goal: [0, 0, 0], robot: 1 },
      "At the start: no rock; the robot stands on cell 0. At the end: no rock on the strip. The robot stands on cell 1.",
    ],
    [
      "a rock carried, the robot anywhere",
      { world: [7, 0], finalFrom: 0, final: [0, 7], robot: null },
      { from: 0, to: 1, start: [7, 0], goal: [0, 7], robot: null },
      "At the start: rock 7 on cell 0; the robot stands on cell 0. At the end: rock 7 on cell 1, and no other rock. " +
        "The robot may stand anywhere.",
    ],
    [
      "left of cell 0, with a gripper",
      { world: [5, 3], finalFrom: -1, final: [5], robot: -2, left: 0, right: 3 },
      { from: -2, to: 1, start: [0, 0, 5, 3], goal: [0, 5, 0, 0], robot: -2 },
      "At the start: rock 5 on cell 0 and rock 3 on cell 1; the robot stands on cell 0. " +
        "At the end: rock 5 on cell -1, and no other rock. The robot stands on cell -2. Its left gripper is empty. Its right gripper holds rock 3.",
    ],
  ];
  for (const [what, testCase, drawn, words] of cases) {
    const goal = goalOf(testCase);
    assert.deepEqual(
      { from: goal.from, to: goal.to, start: goal.start, goal: goal.goal, robot: goal.robot },
      drawn,
      what,
    );
    assert.equal(`${startWords(goal)} ${goalWords(goal)}`, words, what);
  }
  assert.equal(
    goalWords(goalOf({ world: [1], error: "signal-range" })),
    'The robot must stop with the error "signal-range".',
  );
});

const verdict = (name, visibility, passed, detail = "") => ({
  name,
  visibility,
  verdict: passed ? "passed" : "wrong",
  detail,
});

test("a check's verdicts in words, the hidden worlds counted, not shown", () => {
  assert.deepEqual(
    verdictWords({
      compile_errors: null,
      cases: [verdict("an empty strip", "visible", true), verdict("x", "hidden", true)],
    }),
    {
      solved: true,
      summary: "All 2 worlds pass.",
      shown: [{ name: "an empty strip", passed: true, text: "an empty strip: passes." }],
      hidden: "1 more world, not shown, passes.",
      more: "",
    },
  );
  const onlyHidden = verdictWords({
    compile_errors: null,
    cases: [
      verdict("a", "visible", true),
      verdict("secret world", "hidden", false, "the robot should stand on cell 1"),
    ],
  });
  assert.equal(onlyHidden.summary, "1 of 2 worlds pass.");
  assert.equal(onlyHidden.hidden, "1 more world, not shown, does not pass yet.");
  assert.equal(onlyHidden.more, "Your program must work on other worlds too, not only on the ones shown.");
  assert.ok(!JSON.stringify(onlyHidden).includes("secret world"), "a hidden case's name and detail stay hidden");
  const failing = verdictWords({
    compile_errors: null,
    cases: [verdict("one rock", "visible", false, "cell 1 should hold rock 7, but is empty")],
  });
  assert.deepEqual(
    [failing.solved, failing.summary, failing.shown[0].text, failing.hidden, failing.more],
    [false, "0 of 1 world passes.", "one rock: cell 1 should hold rock 7, but is empty.", "", ""],
  );
  assert.equal(
    verdictWords({ compile_errors: "x", cases: [] }).summary,
    "The program has problems, so it did not run: the list under it says which.",
  );
  assert.deepEqual(
    [hiddenWords(3, 3), hiddenWords(0, 2), hiddenWords(1, 3), hiddenWords(2, 3), hiddenWords(0, 0)],
    [
      "3 more worlds, not shown, pass.",
      "2 more worlds, not shown, do not pass yet.",
      "3 more worlds, not shown: 1 passes, 2 do not yet.",
      "3 more worlds, not shown: 2 pass, 1 does not yet.",
      "",
    ],
  );
});

test("lesson links: a pack and an exercise, the built-in course, and a program's link left alone", () => {
  const pack = "dodar-pack 1\ntitle: Ünïcode & more\n";
  const link = lessonLinkTo("file:///p.html#old", { packText: pack, lesson: "carry" });
  assert.match(link, /^file:\/\/\/p\.html#pack=[A-Za-z0-9_-]+&lesson=carry$/);
  assert.deepEqual(readLessonLink(link.split("#")[1]), { packText: pack, lesson: "carry" });
  assert.deepEqual(readLessonLink("lesson=carry"), { packText: null, lesson: "carry" });
  assert.deepEqual(readLessonLink("pack=" + link.split("pack=")[1].split("&")[0]), { packText: pack, lesson: null });
  assert.match(readLessonLink("pack=%%%").error, /cannot be read/);
  assert.equal(readLessonLink("name=a.kog&program=c3RhdGU"), null);
  assert.equal(readLink("lesson=carry"), null, "a lesson link opens no program");
});
