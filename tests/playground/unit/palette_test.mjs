// The palette's presses: where each entry goes in the program, how it is
// indented, and where the cursor is left.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { insertion, paletteEntries } from "../../../playground/src/palette.js";

/** The robot's operations as the page has them: their names and words from
 * their table, which the build writes into the page. */
const TABLE = readFileSync(new URL("../../../base/operations.def", import.meta.url), "utf8");
const OPERATIONS = [...TABLE.matchAll(/^OPERATION\((\w+),\s*"[^"]*",\s*"[^"]*",\s*"([^"]*)"/gm)].map(
  ([, name, words]) => ({ name, words }),
);
const entries = () => paletteEntries(OPERATIONS);

const entry = (label) => entries().find((e) => e.label === label);
/** The text after a press at the "^" of `marked`, with "^" at the cursor
 * after it (or "[" and "]" around what it selects). */
function press(marked, label) {
  const cursor = marked.indexOf("^");
  const text = marked.replace("^", "");
  const c = insertion(text, cursor, entry(label));
  const after = text.slice(0, c.from) + c.insert + text.slice(c.to);
  if (c.anchor === c.head) return after.slice(0, c.anchor) + "^" + after.slice(c.anchor);
  return after.slice(0, c.anchor) + "[" + after.slice(c.anchor, c.head) + "]" + after.slice(c.head);
}

test("an operation goes on a line of its own, indented as its place asks", () => {
  const cases = [
    [
      "after a state's opening line",
      "state main {^\n    return true;\n}\n",
      "move_right",
      "state main {\n    call move_right;^\n    return true;\n}\n",
    ],
    [
      "in the middle of a line: below it",
      "state main {\n    call pick^_up_left;\n}\n",
      "move_right",
      "state main {\n    call pick_up_left;\n    call move_right;^\n}\n",
    ],
    [
      "before a line's first word: above it",
      "state main {\n    ^return true;\n}\n",
      "put_down_left",
      "state main {\n    call put_down_left;^\n    return true;\n}\n",
    ],
    [
      "on a blank line: in its place",
      "state main {\n\n^\n    return true;\n}\n",
      "move_left",
      "state main {\n\n    call move_left;^\n    return true;\n}\n",
    ],
    [
      "above a closing brace: inside the block",
      "state main {\n    then {\n^    }\n}\n",
      "trace",
      "state main {\n    then {\n        call trace;^\n    }\n}\n",
    ],
    [
      "after a one-line block: as deep as it",
      "state main {\n    then { return true; }^\n}\n",
      "recall",
      "state main {\n    then { return true; }\n    call recall;^\n}\n",
    ],
    ["in an empty program", "^", "move_right", "call move_right;^"],
    [
      "tabs kept",
      "state main {\n\tcall move_left;^\n}\n",
      "move_left",
      "state main {\n\tcall move_left;\n\tcall move_left;^\n}\n",
    ],
  ];
  for (const [what, before, label, after] of cases) assert.equal(press(before, label), after, what);
});

test("a press after a press: the lines come in the order pressed", () => {
  let text = "state main {^\n    return true;\n}\n";
  for (const label of ["move_right", "move_right", "move_right"]) text = press(text, label);
  assert.equal(
    text,
    "state main {\n    call move_right;\n    call move_right;\n    call move_right;^\n    return true;\n}\n",
  );
});

test("forms: the cursor inside their block, a name to type selected", () => {
  assert.equal(
    press("state main {\n    call if_empty_left;^\n}\n", "then { } else { }"),
    "state main {\n    call if_empty_left;\n    then {\n        ^\n    } else {\n\n    }\n}\n",
  );
  assert.equal(
    press("state main {\n    call pick_up_left;^\n}\n", "call …;"),
    "state main {\n    call pick_up_left;\n    call [name];\n}\n",
  );
  assert.equal(
    press("state main {\n    ^return true;\n}\n", "return false;"),
    "state main {\n    return false;^\n    return true;\n}\n",
  );
});

test("a new state goes after the state the cursor is in, never inside one", () => {
  const cases = [
    [
      "inside main",
      "state main {\n    call mo^ve_right;\n    return true;\n}\n",
      "state main {\n    call move_right;\n    return true;\n}\n\nstate [name] {\n    return true;\n}\n",
    ],
    [
      "on a state's first line",
      "state main {^ then { return true; }\n}\nstate b {\n}\n",
      "state main { then { return true; }\n}\n\nstate [name] {\n    return true;\n}\nstate b {\n}\n",
    ],
    [
      "on a blank line between states",
      "state a {\n}\n^\nstate b {\n}\n",
      "state a {\n}\n\nstate [name] {\n    return true;\n}\nstate b {\n}\n",
    ],
    [
      "a brace in a comment is no brace",
      "state main { // {\n    ^call move_left;\n}\n",
      "state main { // {\n    call move_left;\n}\n\nstate [name] {\n    return true;\n}\n",
    ],
  ];
  for (const [what, before, after] of cases) assert.equal(press(before, "state … { }"), after, what);
});

test("the palette has every operation once, each with what it does", () => {
  const calls = entries()
    .filter((e) => /^call [a-z_]+;$/.test(e.text))
    .map((e) => e.label);
  assert.ok(OPERATIONS.length > 0);
  assert.deepEqual(
    calls,
    OPERATIONS.map((operation) => operation.name),
  );
  for (const e of entries()) assert.match(e.words, /^[A-Z].*\.$/, e.label);
});
