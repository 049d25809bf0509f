// Share links read back as written, and the worlds' text as the cells'
// editing and a cases file make it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { linkTo, linkWords, readLink, LINK_LIMIT } from "../../../playground/src/share.js";
import { casesWorlds, editCell, rockProblem, withWorldAdded } from "../../../playground/src/worlds-model.js";

test("a link opens what it was made of, in any script and with any characters", () => {
  const shared = {
    name: "sort me.kog",
    program: "// Größe ✓ 🤖\nstate main { return true; }\n",
    worlds: "1\n3 1 -2 0\n",
  };
  const link = linkTo("file:///p.html#old", shared);
  assert.match(link, /^file:\/\/\/p\.html#name=sort\+me\.kog&program=[\w-]+&worlds=[\w-]+$/);
  assert.deepEqual(readLink(link.split("#")[1]), { ...shared, trace: null });
  assert.deepEqual(readLink("program=" + linkTo("", { ...shared, name: "" }).split("program=")[1]).name, "program.kog");
  // A link to replay a run holds its trace too.
  const replay = { ...shared, trace: "zevarev-trace 2\nrun 1 size 1 world -\n" };
  assert.deepEqual(readLink(linkTo("p.html", replay).split("#")[1]), replay);
});

test("a link that cannot be read says so, and one without a program opens nothing", () => {
  const cut = linkTo("x", { name: "a", program: "état", worlds: "" })
    .split("#")[1]
    .replace(/program=(\w{2})\w*/, "program=$1");
  assert.match(readLink(cut).error, /^This link's program cannot be read/);
  assert.match(readLink("program=" + "A".repeat(LINK_LIMIT)).error, /^The link is too long/);
  assert.equal(readLink(""), null);
  assert.equal(readLink("name=a.kog"), null);
});

test("cells edited, worlds added and a cases file's worlds, as the worlds' text", () => {
  const worlds = [[7, 0, 5], [9]];
  assert.deepEqual(
    editCell(worlds, 0, 1, (cells, c) => {
      cells[c] = -7;
    }),
    { text: "2\n3  7 -7 5\n1  9\n", cell: 1 },
  );
  assert.deepEqual(
    editCell(worlds, 0, 2, (cells, c) => {
      cells.splice(c, 1);
    }),
    { text: "2\n2  7 0\n1  9\n", cell: 1 },
  );
  assert.deepEqual(worlds, [[7, 0, 5], [9]], "the worlds shown stay as they are");
  assert.deepEqual(withWorldAdded({ worlds: [[4]] }), { text: "2\n1  4\n3  0 0 0\n" });
  assert.match(
    withWorldAdded({ worlds: [[4]], error: "Error: expected the size of world 2." }).error,
    /^The worlds' text must be right before a world can be added: Error: expected/,
  );
  assert.equal(
    casesWorlds([{ name: "a", world: [1, 0, 0] }, { name: "hidden" }, { name: "b", world: [4, 5] }]),
    "2\n3 1 0 0\n2 4 5\n",
  );
  assert.deepEqual(
    ["", "-2147483647", "+5", "2147483648", "1.5", "x"].map(rockProblem).map((p) => p === null),
    [true, true, true, false, false, false],
  );
});

test("a link made on a page opened from disk is told to open on this computer only", () => {
  assert.equal(linkWords("this lesson", true, "https:"), "The link is copied; it holds this lesson.");
  assert.match(
    linkWords("the program and its worlds", true, "file:"),
    /^The link is copied; it holds the program and its worlds\. This page was opened from this computer's disk, so the link opens only here/,
  );
  assert.match(
    linkWords("this lesson", false, "file:"),
    /^The page's address now holds this lesson: copy it from the address bar\. This page/,
  );
});
