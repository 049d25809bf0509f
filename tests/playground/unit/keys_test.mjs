// The page's keys: a keydown read as the table writes keys, and each key
// pressing the controls its row names.
import { test } from "node:test";
import assert from "node:assert/strict";
import { KEYS, keyOf, controlsOf } from "../../../playground/src/keys.js";

test("a keydown as aria-keyshortcuts writes it, a letter by its place", () => {
  const cases = [
    [{ key: "Enter", code: "Enter", ctrlKey: true }, "Control+Enter"],
    [{ key: "Enter", code: "Enter", metaKey: true }, "Control+Enter"],
    [{ key: "ArrowLeft", code: "ArrowLeft", altKey: true }, "Alt+ArrowLeft"],
    [{ key: "π", code: "KeyP", altKey: true }, "Alt+P"],
    [{ key: "Escape", code: "Escape" }, "Escape"],
    [{ key: "p", code: "KeyP" }, "P"],
  ];
  for (const [event, key] of cases) assert.equal(keyOf(event), key, JSON.stringify(event));
});

test("every key presses its control; Alt+End and Alt+K two, of which one shows at a time", () => {
  assert.deepEqual(controlsOf("Alt+End"), ["skip", "to-end"]);
  assert.deepEqual(controlsOf("Alt+K"), ["lesson-check", "exercise-check"]);
  for (const [id, key] of KEYS) if (key !== "Alt+End" && key !== "Alt+K") assert.deepEqual(controlsOf(key), [id]);
  assert.deepEqual(controlsOf("P"), []);
});
