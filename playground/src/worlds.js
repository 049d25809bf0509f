// The worlds as the simulator reads them on standard input: their number,
// then each world's size and cells (0 is an empty cell). The text is what a
// run reads; the cells shown to click are made from it and write it back.

/** The worlds of `text`: {worlds}, and {error} where the text stops fitting,
 * with the world it stops in as far as it goes. */
export function parseWorlds(text) {
  const words = text.split(/\s+/).filter(Boolean);
  let at = 0;
  const next = () => {
    const w = words[at++];
    if (w === undefined) return { missing: true };
    if (!/^[-+]?\d+$/.test(w) || Math.abs(Number(w)) > 2147483647) {
      return { bad: `"${w.slice(0, 20)}" is not a whole number of the simulator's range.` };
    }
    return { value: Number(w) };
  };
  const worlds = [];
  if (!words.length) return { worlds };
  const count = next();
  if (count.bad) return { error: count.bad, worlds };
  for (let i = 0; i < count.value; i++) {
    const size = next();
    if (size.missing) return { error: `World ${i + 1}'s size is missing.`, worlds };
    if (size.bad) return { error: `World ${i + 1}'s size: ${size.bad}`, worlds };
    if (size.value < 0) return { error: `World ${i + 1}'s size is negative.`, worlds };
    if (size.value > 1e6) return { error: `World ${i + 1} has more than 1,000,000 cells to click; edit it as text.`, worlds };
    const cells = [];
    worlds.push(cells);
    for (let c = 0; c < size.value; c++) {
      const cell = next();
      if (cell.missing) return { error: `World ${i + 1} lacks cells from cell ${c}.`, worlds };
      if (cell.bad) return { error: `World ${i + 1}, cell ${c}: ${cell.bad}`, worlds };
      cells.push(cell.value);
    }
  }
  return { worlds };
}

export { formatWorlds } from "./worlds_view.js";
