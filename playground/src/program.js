// What the page reads of a program's text by itself: its states, where
// each is declared, and its statements, for the stack of waiting states and
// their return values. No editor here: the run's worker uses it too.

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

/** Each state's body as statements, {kind: "call", line, name},
 * {kind: "return", value} and {kind: "then", body, otherwise}, by the
 * state's name; null when the text does not parse as a program. */
export function parseBodies(text) {
  const plain = withoutComments(text);
  const tokens = [];
  const word = /[A-Za-z_\u00C0-\u00FF][A-Za-z0-9_\u00C0-\u00FF]*|[{};]|\n|[^\s]/g;
  let line = 1, match;
  while ((match = word.exec(plain))) {
    if (match[0] === "\n") line++;
    else tokens.push({ text: match[0], line });
  }
  let at = 0;
  const take = (expected) => {
    const token = tokens[at];
    if (!token || (expected !== undefined && token.text !== expected)) throw new Error("no program");
    at++;
    return token;
  };
  const block = () => {
    take("{");
    const statements = [];
    while (tokens[at] && tokens[at].text !== "}") {
      const keyword = take();
      if (keyword.text === "call") {
        statements.push({ kind: "call", line: keyword.line, name: take().text });
        take(";");
      } else if (keyword.text === "return") {
        statements.push({ kind: "return", value: take().text === "true" });
        take(";");
      } else if (keyword.text === "then") {
        const body = block();
        let otherwise = [];
        if (tokens[at] && tokens[at].text === "else") {
          at++;
          otherwise = block();
        }
        statements.push({ kind: "then", body, otherwise });
      } else {
        throw new Error("no program");
      }
    }
    take("}");
    return statements;
  };
  const bodies = new Map();
  try {
    while (at < tokens.length) {
      take("state");
      const name = take().text;
      bodies.set(name, block());
    }
  } catch {
    return null;
  }
  return bodies;
}

/** What a state returns when its last call, `name` on `line`, gave
 * `result` and no call followed (line 0: it made no call): the return its
 * statements reach from there. null when that cannot be told. */
export function returnAfter(body, line, name, result) {
  if (!body) return null;
  // The way to the call: each block with the index of its statement.
  const find = (statements) => {
    for (let i = 0; i < statements.length; i++) {
      const s = statements[i];
      if (s.kind === "call" && s.line === line && s.name === name) return [{ statements, i }];
      if (s.kind === "then") {
        for (const inner of [s.body, s.otherwise]) {
          const path = find(inner);
          if (path) return [{ statements, i }, ...path];
        }
      }
    }
    return null;
  };
  const path = line ? find(body) : [{ statements: body, i: -1 }];
  if (!path) return null;
  // The next statement: after the last of a block, the one after its
  // then statement; after the body's last, the body's first.
  const advance = () => {
    for (;;) {
      const top = path[path.length - 1];
      top.i++;
      if (top.i < top.statements.length) return;
      if (path.length === 1) {
        if (!top.statements.length) return;
        top.i = -1;
        continue;
      }
      path.pop();
    }
  };
  advance();
  for (let steps = 0; steps < 10000; steps++) {
    const top = path[path.length - 1];
    const s = top.statements[top.i];
    if (!s || s.kind === "call" || (s.kind === "then" && result === null)) return null;
    if (s.kind === "return") return s.value;
    const branch = result ? s.body : s.otherwise;
    if (branch.length) path.push({ statements: branch, i: 0 });
    else advance();
  }
  return null;
}
