// The worlds as the cells shown edit them: each edit of a cell, a world
// added, and the worlds of a cases file, made on the worlds' text (read by
// the engine and written by worlds-text.js) and nothing else, so that the
// text stays what a run reads.
import { formatWorlds } from "./worlds-text.js";

/** The worlds of the cases shown, as the engine reads a cases file or a
 * pack (readCases, readPack: a hidden case has no world), as the
 * simulator's input. */
export function casesWorlds(cases) {
  const worlds = cases.filter((c) => c.world).map((c) => [c.world.length, ...c.world].join(" "));
  return `${worlds.length}\n${worlds.join("\n")}\n`;
}

/** Why `text`, typed as a cell's rock, is none ("" is an empty cell), or
 * null when it is one. */
export function rockProblem(text) {
  if (text === "" || (/^[-+]?\d+$/.test(text) && Math.abs(Number(text)) <= 2147483647)) return null;
  return `A rock is a whole number from -2147483647 to 2147483647, not "${text.slice(0, 20)}".`;
}

/** The worlds' text with `edit(cells, cell)` made to cell `cell` of world
 * `world` of `worlds` (the cells, which stay as they are): {text, cell}, `cell` the
 * cell to select after it. */
export function editCell(worlds, world, cell, edit) {
  const changed = worlds.map((w) => w.slice());
  edit(changed[world], cell);
  return { text: formatWorlds(changed), cell: Math.min(cell, Math.max(0, changed[world].length - 1)) };
}

/** The worlds' text, read as `parsed` (what worldsOf gives), with an empty
 * world of three cells after the others: {text}, or {error} when the text
 * is not right. */
export function withWorldAdded(parsed) {
  if (parsed.error) return { error: "The worlds' text must be right before a world can be added: " + parsed.error };
  return { text: formatWorlds([...parsed.worlds, [0, 0, 0]]) };
}
