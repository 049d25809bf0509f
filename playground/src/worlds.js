// The worlds as the simulator reads them on standard input: their number,
// then each world's size and cells (0 is an empty cell). The text is what a
// run reads; the cells shown to click are made from it and write it back.

/** The worlds of `text`, or {error} saying where the text stops fitting. */
export function parseWorlds(text) {
  const words = text.split(/\s+/).filter(Boolean);
  const numbers = [];
  for (const w of words) {
    if (!/^[-+]?\d+$/.test(w) || Math.abs(Number(w)) > 2147483647) {
      return { error: `"${w.slice(0, 20)}" is not a whole number of the simulator's range.` };
    }
    numbers.push(Number(w));
  }
  if (!numbers.length) return { worlds: [] };
  const count = numbers[0];
  const worlds = [];
  let at = 1;
  for (let i = 0; i < count; i++) {
    if (at >= numbers.length) return { error: `World ${i + 1}'s size is missing.`, worlds };
    const size = numbers[at++];
    if (size < 0) return { error: `World ${i + 1}'s size is negative.`, worlds };
    if (size > 1e6) return { error: `World ${i + 1} has more than 1,000,000 cells to click.`, worlds };
    if (at + size > numbers.length) return { error: `World ${i + 1} lacks cells.`, worlds };
    worlds.push(numbers.slice(at, at + size));
    at += size;
  }
  return { worlds };
}

/** The text of `worlds`, one world a line. */
export function formatWorlds(worlds) {
  return [String(worlds.length), ...worlds.map((w) => `${w.length}  ${w.join(" ")}`.trimEnd())].join("\n") + "\n";
}
