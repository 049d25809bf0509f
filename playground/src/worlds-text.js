// The worlds as the page shows them: read from the worlds text by the
// engine's reader (engine.readWorlds, the simulator's own reading of
// standard input), and written back as text when a click changes a cell.

/** The worlds of `read`, what engine.readWorlds gave for the worlds text
 * (null while the engine is not ready): {worlds}, each world its cells in
 * an array, one per run in the order of the runs (a run of nothing, whose
 * size is below 1, has none), and {error, place, world, cell, hint} as
 * well where an input error stops the reading: its report as a run writes
 * it, without its line break, where it was found ({line, column}, as the
 * check's reports count them), the world and the cell it names, counted
 * from 1 as the report counts them (0 for none), and its hint. An error
 * among a world's cells ends `worlds` with that world as far as it was
 * read, so that the error shows at it; the worlds before it are those a
 * run runs. A reading that ended well but left words unread has {left}:
 * {text, place, hint}, the first of those words, where they start and the
 * hint to them. */
export function worldsOf(read) {
  if (!read) return { worlds: [] };
  const worlds = read.worlds.map((world) => Array.from(world.cells));
  if (!read.error) {
    if (!read.left) return { worlds };
    const { text, more, line, column, hint } = read.left;
    return { worlds, left: { text: text + (more ? " …" : ""), place: { line, column }, hint } };
  }
  const { message, line, column, world, cell, hint, cells } = read.error;
  if (cells) worlds.push(Array.from(cells));
  return { worlds, error: message.trimEnd(), place: { line, column }, world, cell, hint };
}

/** The text of `worlds`, one world a line. */
export function formatWorlds(worlds) {
  return [String(worlds.length), ...worlds.map((w) => `${w.length}  ${w.join(" ")}`.trimEnd())].join("\n") + "\n";
}
