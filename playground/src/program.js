// What the page reads of a program's text by itself: its states and where
// each is declared.

/** The text without its comments, each comment's characters replaced by
 * blanks (line feeds kept), so that positions stay where they were. */
function withoutComments(text) {
  return text.replace(/\/\*[\s\S]*?(\*\/|$)|\/\/[^\n]*/g, (c) => c.replace(/[^\n]/g, " "));
}

/** Each declared state: its name and the lines of its declaration, from
 * the `state` word to its closing brace (1-based, inclusive). */
export function statesOf(text) {
  const plain = withoutComments(text);
  const states = [];
  const declaration = /\bstate\s+([A-Za-z_][A-Za-z0-9_]*)\s*\{/g;
  const lineAt = (index) => {
    let line = 1;
    for (let k = plain.indexOf("\n"); k !== -1 && k < index; k = plain.indexOf("\n", k + 1)) line++;
    return line;
  };
  let match;
  while ((match = declaration.exec(plain))) {
    let depth = 0;
    let k = match.index + match[0].length - 1;
    for (; k < plain.length; k++) {
      if (plain[k] === "{") depth++;
      else if (plain[k] === "}" && --depth === 0) break;
    }
    states.push({ name: match[1], first: lineAt(match.index), last: lineAt(k) });
    declaration.lastIndex = Math.min(k + 1, plain.length);
  }
  return states;
}
