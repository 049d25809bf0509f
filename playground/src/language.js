// ZEVAREV in the editor: highlighting, the states of a program, and the
// completion of names.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { tags } from "@lezer/highlight";
import { OPERATIONS } from "./operations.js";

export const BUILTINS = OPERATIONS.map((operation) => operation.name);
export const KEYWORDS = ["state", "call", "then", "else", "return"];
const BUILTIN_SET = new Set(BUILTINS);
const KEYWORD_SET = new Set(KEYWORDS);

const zevarev = StreamLanguage.define({
  name: "zevarev",
  // depth: the braces open before the token, for the indentation.
  startState: () => ({ inComment: false, depth: 0 }),
  token(stream, state) {
    if (state.inComment) {
      if (stream.skipTo("*/")) {
        stream.pos += 2;
        state.inComment = false;
      } else stream.skipToEnd();
      return "comment";
    }
    if (stream.eatSpace()) return null;
    if (stream.match("//")) {
      stream.skipToEnd();
      return "comment";
    }
    if (stream.match("/*")) {
      state.inComment = true;
      return "comment";
    }
    const word = stream.match(/^[A-Za-z_][A-Za-z0-9_]*/);
    if (word) {
      const w = word[0];
      if (KEYWORD_SET.has(w)) return "keyword";
      if (w === "true" || w === "false") return "bool";
      if (BUILTIN_SET.has(w)) return "standard";
      return "variableName";
    }
    const c = stream.next();
    if (c === "{") state.depth++;
    else if (c === "}") state.depth = Math.max(0, state.depth - 1);
    return null;
  },
  // A line one unit deeper for each brace open before it, one less when
  // it starts by closing one; inside a comment, as the line before.
  indent(state, textAfter, context) {
    if (state.inComment) return null;
    return Math.max(0, state.depth - (/^\s*\}/.test(textAfter) ? 1 : 0)) * context.unit;
  },
  tokenTable: { standard: tags.standard(tags.name), bool: tags.bool },
  // Typing the "}" that starts a line puts it under its "{" line.
  languageData: { commentTokens: { line: "//", block: { open: "/*", close: "*/" } }, indentOnInput: /^\s*\}$/ },
});

// Colours of at least 4.5:1 on white and on the highlighted lines.
const style = HighlightStyle.define([
  { tag: tags.keyword, color: "#6d28d9", fontWeight: "600" },
  { tag: tags.bool, color: "#9a3412" },
  { tag: tags.standard(tags.name), color: "#0f5f58" },
  { tag: tags.comment, color: "#4b5563", fontStyle: "italic" },
]);

export function zevarevLanguage() {
  return [zevarev, syntaxHighlighting(style)];
}

/** Completes state names, builtins and keywords. The state names are
 * those of `outlineOf(text)`, the engine's outline of the program's text
 * (engine.outline), which gives them while the text has mistakes too; none
 * without it. */
export function completeNames(context, outlineOf) {
  const word = context.matchBefore(/[A-Za-z_][A-Za-z0-9_]*/);
  if (!word || (word.from === word.to && !context.explicit)) return null;
  const outline = outlineOf ? outlineOf(context.state.doc.toString()) : [];
  const states = [...new Set(outline.map((s) => s.name))];
  return {
    from: word.from,
    options: [
      ...states.map((label) => ({ label, type: "function", detail: "state" })),
      ...BUILTINS.map((label) => ({ label, type: "method", detail: "builtin" })),
      ...KEYWORDS.concat(["true", "false"]).map((label) => ({ label, type: "keyword" })),
    ],
    validFor: /^[A-Za-z0-9_]*$/,
  };
}
