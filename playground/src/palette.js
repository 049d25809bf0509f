// The palette: every operation of the robot and every form of statement as
// a button that writes it into the program at the cursor, on a line of its
// own and indented as the lines around it are. The way to write a program
// on a phone, and a list of what the language has for everyone else.
// `insertion` is the pure part: what a press changes in the text.

const UNIT = "    ";

/** The forms of statement: {label, text, words, topLevel}. In `text`, "|"
 * is where the cursor goes, "«name»" a word selected to type over; a form
 * `topLevel` goes after the state the cursor is in, not into it. */
export const FORMS = [
  { label: "call …;", text: "call «name»;", words: "Calls one of your own states by its name." },
  { label: "return true;", text: "return true;", words: "Ends the state, which answers true." },
  { label: "return false;", text: "return false;", words: "Ends the state, which answers false." },
  { label: "then { }", text: "then {\n    |\n}", words: "Runs what is inside when the call before it answered true." },
  {
    label: "then { } else { }",
    text: "then {\n    |\n} else {\n\n}",
    words: "Runs the first part when the call before it answered true, the second part when it answered false.",
  },
  {
    label: "state … { }",
    text: "state «name» {\n    return true;\n}",
    words: "A new state of your own: give it a name.",
    topLevel: true,
  },
];

/** Every entry of the palette as {label, text, words, topLevel}: the robot's
 * `operations` ({name, words}, as operations.js reads them), each written as
 * `call NAME;`, then the forms. */
export function paletteEntries(operations) {
  return [
    ...operations.map(({ name, words }) => ({ label: name, text: `call ${name};`, words, topLevel: false })),
    ...FORMS.map((form) => ({ topLevel: false, ...form })),
  ];
}

const indentOf = (line) => /^[ \t]*/.exec(line)[0];
/** A line without its comment and the blanks around it. */
const code = (line) => line.replace(/\/\/.*$/, "").trim();

/** The lines of `text` with the offset each starts at. */
function linesOf(text) {
  const lines = [];
  let from = 0;
  for (const line of text.split("\n")) {
    lines.push({ text: line, from, to: from + line.length });
    from += line.length + 1;
  }
  return lines;
}

/** The indentation for a line after `above` (null: none above). */
function indentAfter(above) {
  if (!above) return "";
  return indentOf(above.text) + (code(above.text).endsWith("{") ? UNIT : "");
}

/** `snippet`'s lines indented by `indent`, with where its cursor marks
 * fall: {text, anchor, head} (offsets into text). */
function placed(snippet, indent) {
  const text = snippet
    .split("\n")
    .map((line) => (line ? indent + line : line))
    .join("\n");
  const selected = /«([^»]*)»/.exec(text);
  if (selected) {
    const clean = text.replace(/[«»]/g, "");
    return { text: clean, anchor: selected.index, head: selected.index + selected[1].length };
  }
  const bar = text.indexOf("|");
  if (bar >= 0) return { text: text.slice(0, bar) + text.slice(bar + 1), anchor: bar, head: bar };
  return { text, anchor: text.length, head: text.length };
}

/** How deep in braces each line starts: depth[i] for line i. */
function depths(lines) {
  const result = [];
  let depth = 0;
  for (const line of lines) {
    result.push(depth);
    for (const c of code(line.text)) depth += c === "{" ? 1 : c === "}" ? -1 : 0;
    depth = Math.max(0, depth);
  }
  return result;
}

/** The change a press of `entry` makes to `text` with the cursor at
 * `cursor`: {from, to, insert, anchor, head}, the selection after it as
 * offsets into the new text. On a blank line the entry takes its place;
 * with the cursor before a line's first word, it goes above that line;
 * elsewhere on a line, below it. A `topLevel` entry goes after the end of
 * the state the cursor is in, a blank line between. */
export function insertion(text, cursor, entry) {
  const lines = linesOf(text);
  const at = lines.findIndex((line) => cursor <= line.to);
  const index = at < 0 ? lines.length - 1 : at;
  const line = lines[index];
  const blankAbove = (i) => {
    for (let k = i - 1; k >= 0; k--) if (code(lines[k].text)) return lines[k];
    return null;
  };
  let from,
    to,
    before = "",
    after = "",
    indent;
  if (entry.topLevel) {
    const depth = depths(lines);
    let end = index;
    if (depth[index] > 0 || depth[index + 1] > 0) {
      end = lines.findIndex((l, i) => i >= index && depth[i] > 0 && depth[i + 1] === 0);
      if (end < 0) end = lines.length - 1;
    }
    const target = lines[end];
    indent = "";
    if (!code(target.text)) {
      from = target.from;
      to = target.to;
      before = blankAbove(end) ? "\n" : "";
    } else {
      from = to = target.to;
      before = "\n\n";
    }
  } else if (!code(line.text)) {
    from = line.from;
    to = line.to;
    indent = indentAfter(blankAbove(index));
  } else if (cursor - line.from <= indentOf(line.text).length) {
    from = to = line.from;
    after = "\n";
    indent = indentOf(line.text) + (code(line.text).startsWith("}") ? UNIT : "");
  } else {
    from = to = line.to;
    before = "\n";
    indent = indentAfter(line);
  }
  const body = placed(entry.text, indent);
  const start = from + before.length;
  return { from, to, insert: before + body.text + after, anchor: start + body.anchor, head: start + body.head };
}
