// A proof's report in words: dodar's report of `--prove` read from its
// lines, and the worlds and ends it names as a student reads them.

/** What dodar's report of a proof says, read from its lines: {verdict}
 * ("proved", "differs", "fails", "unknown" or "other"), and after the
 * first line, its parts: `classes` of a proof; `world` (the cells), `model`
 * and `program` (how each run ended) where it went wrong; `idle`, the lines
 * no world ran, as printed. */
export function readProof(report) {
  const [first = "", ...rest] = report.split("\n");
  const part = (name) => {
    const line = rest.find((l) => l.startsWith(`  ${name}: `));
    return line === undefined ? null : line.slice(name.length + 4).trim();
  };
  const verdicts = [
    ["proved", / (equal to the model|ends without a run-time error) on every world of /],
    ["differs", / differs from the model on a world of /],
    ["fails", / fails on a world of /],
    ["unknown", / unknown: /],
  ];
  const [verdict] = verdicts.find(([, pattern]) => pattern.test(first)) || ["other"];
  const world = part("world");
  const classes = / \((\d+) class(es)?, /.exec(first);
  const idle = part("never run on these worlds");
  return {
    verdict,
    modelUnknown: / unknown: the model's run /.test(first),
    classes: classes ? Number(classes[1]) : 0,
    world: world === null ? null : world.split(/\s+/).slice(1).map(Number),
    model: part("model"),
    program: part("program"),
    idle,
  };
}

/** A world's cells in words: "rock 3, empty, rock -1". */
export function cellsInWords(cells) {
  return cells.map((c) => (c ? `rock ${c}` : "empty")).join(", ");
}

/** How a run ended, as the report says it ("final: - 1", "Error on line
 * 5: ..."), in words. */
export function endInWords(end) {
  const limit = /^Error on line (\d+): The run was stopped after (\d+) calls?/.exec(end);
  if (limit)
    return `was stopped on line ${limit[1]} after ${Number(limit[2]).toLocaleString("en")} calls, without an end`;
  const error = /^Error on line (\d+): (.*)$/.exec(end);
  if (error) return `stops with an error on line ${error[1]}: ${error[2]}`;
  const final = /^final(?: from (-?\d+))?: (.*)$/.exec(end);
  if (!final) return end;
  const cells = final[2]
    .split(" ")
    .map((c) => (c === "-" ? "empty" : `rock ${c}`))
    .join(", ");
  return `the strip ends as: ${cells}${final[1] ? ` (from cell ${final[1]})` : ""}`;
}

export const kindsOf = (n) => `${n.toLocaleString("en")} kind${n === 1 ? "" : "s"} of world`;
export const cellsOf = (n) => `${n} cell${n === 1 ? "" : "s"}`;
