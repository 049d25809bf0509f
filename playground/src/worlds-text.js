// The worlds as the page shows them: read from the worlds text by the
// engine's reader (engine.readWorlds, the simulator's own reading of
// standard input), and written back as text when a click changes a cell.

/** The worlds of `read`, what engine.readWorlds gave for the worlds text
 * (null while the engine is not ready): {worlds}, each world its cells in
 * an array, one per run in the order of the runs (a run of nothing, whose
 * size is below 1, has none), and {error, place, world} as well where an
 * input error stops the reading: its report as a run writes it, without
 * its line break, where it was found ({line, column}, as the check's
 * reports count them) and the world it names (0 for none). An error among
 * a world's cells ends `worlds` with that world as far as it was read, so
 * that the error shows at it; the worlds before it are those a run runs. */
export function worldsOf(read) {
  if (!read) return { worlds: [] };
  const worlds = read.worlds.map((world) => Array.from(world.cells));
  if (!read.error) return { worlds };
  const { message, line, column, world, cells } = read.error;
  if (cells) worlds.push(Array.from(cells));
  return { worlds, error: message.trimEnd(), place: { line, column }, world };
}

/** The text of `worlds`, one world a line. */
export function formatWorlds(worlds) {
  return [String(worlds.length), ...worlds.map((w) => `${w.length}  ${w.join(" ")}`.trimEnd())].join("\n") + "\n";
}
