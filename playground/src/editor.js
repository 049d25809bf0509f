// The program's editor: CodeMirror with ZEVAREV's highlighting and names,
// the checker's reports underlined, breakpoints in a gutter of their own,
// and the lines of the step shown marked.
import { EditorState, StateField, StateEffect, RangeSet } from "@codemirror/state";
import {
  EditorView,
  keymap,
  lineNumbers,
  highlightActiveLineGutter,
  drawSelection,
  gutter,
  GutterMarker,
  Decoration,
  highlightSpecialChars,
  WidgetType,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { autocompletion, completionKeymap } from "@codemirror/autocomplete";
import { lintGutter, setDiagnostics } from "@codemirror/lint";
import { bracketMatching, indentOnInput, indentUnit } from "@codemirror/language";
import { searchKeymap } from "@codemirror/search";
import { zevarevLanguage, completeNames } from "./language.js";

// ---- Breakpoints -----------------------------------------------------------

const toggleBreakpoint = StateEffect.define({ map: (value, mapping) => ({ pos: mapping.mapPos(value.pos) }) });
const breakpointMarker = new (class extends GutterMarker {
  toDOM() {
    const dot = document.createElement("span");
    dot.textContent = "●";
    dot.setAttribute("aria-label", "breakpoint");
    return dot;
  }
})();
const breakpoints = StateField.define({
  create: () => RangeSet.empty,
  update(set, transaction) {
    set = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(toggleBreakpoint)) continue;
      let has = false;
      set.between(effect.value.pos, effect.value.pos, () => {
        has = true;
      });
      set = has
        ? set.update({ filter: (from) => from !== effect.value.pos })
        : set.update({ add: [breakpointMarker.range(effect.value.pos)] });
    }
    return set;
  },
});

function toggleAt(view, pos) {
  const line = view.state.doc.lineAt(pos);
  view.dispatch({ effects: toggleBreakpoint.of({ pos: line.from }) });
  return true;
}

const breakpointGutter = [
  breakpoints,
  gutter({
    class: "cm-breakpoint-gutter",
    markers: (view) => view.state.field(breakpoints),
    initialSpacer: () => breakpointMarker,
    domEventHandlers: {
      mousedown(view, line) {
        return toggleAt(view, line.from);
      },
    },
  }),
  keymap.of([{ key: "F9", run: (view) => toggleAt(view, view.state.selection.main.head) }]),
];

/** The line numbers that hold a breakpoint. */
export function breakpointLines(view) {
  const lines = new Set();
  const cursor = view.state.field(breakpoints).iter();
  for (; cursor.value; cursor.next()) lines.add(view.state.doc.lineAt(cursor.from).number);
  return lines;
}

// ---- The lines of the step shown --------------------------------------------

// A call that the run stopped at (an endless loop, the call limit) did not
// fail: the run stopped before it.
const LABELS = { now: "just ran", next: "runs next", error: "failed", stopped: "stopped here" };

/** The label at the end of a marked line. */
class RunLabel extends WidgetType {
  constructor(kind) {
    super();
    this.kind = kind;
  }
  eq(other) {
    return other.kind === this.kind;
  }
  toDOM() {
    const label = document.createElement("span");
    label.className = "run-label " + this.kind;
    label.textContent = LABELS[this.kind];
    // Not read as part of the program: the page says each step aloud.
    label.setAttribute("aria-hidden", "true");
    return label;
  }
}

const setRunLines = StateEffect.define();
const runLines = StateField.define({
  create: () => Decoration.none,
  update(decorations, transaction) {
    decorations = decorations.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(setRunLines)) continue;
      const marks = [];
      for (const { line, kind } of effect.value) {
        if (line >= 1 && line <= transaction.state.doc.lines) {
          const at = transaction.state.doc.line(line);
          marks.push(Decoration.line({ class: "run-" + kind }).range(at.from));
          marks.push(Decoration.widget({ widget: new RunLabel(kind), side: 1 }).range(at.to));
        }
      }
      marks.sort((a, b) => a.from - b.from || a.startSide - b.startSide);
      decorations = Decoration.set(marks, true);
    }
    return decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/** Marks lines as [{line, kind: "now" | "next" | "error"}], each labelled,
 * and scrolls the line that runs next (or the first) into view, with a few
 * lines around it, when it is not. */
let lastMarks = "";
export function markRunLines(view, marks) {
  const key = JSON.stringify(marks);
  if (key === lastMarks) return;
  lastMarks = key;
  view.dispatch({ effects: [setRunLines.of(marks)] });
  const shown = marks.find((m) => m.kind === "next") || marks[0];
  if (shown && shown.line >= 1 && shown.line <= view.state.doc.lines)
    scrollEditorTo(view, view.state.doc.line(shown.line).from);
}

/** Scrolls the editor's own scroller, and nothing around it, so that the
 * line at `pos` shows with 50 px around it. The editor's scrollIntoView
 * scrolls the page too: on a phone, the button one steps with would move
 * from under the finger, and the next tap open the keyboard in the editor. */
function scrollEditorTo(view, pos) {
  view.requestMeasure({
    read(v) {
      // The document may have changed since the measure was asked for.
      if (pos > v.state.doc.length) return null;
      const block = v.lineBlockAt(pos),
        scroller = v.scrollDOM;
      const top = v.documentTop + block.top - scroller.getBoundingClientRect().top + scroller.scrollTop;
      return { top, bottom: top + block.height, now: scroller.scrollTop, height: scroller.clientHeight };
    },
    write(m, v) {
      if (!m) return;
      const margin = Math.min(50, Math.max(0, (m.height - (m.bottom - m.top)) / 2));
      if (m.top - margin < m.now) v.scrollDOM.scrollTop = Math.max(0, m.top - margin);
      else if (m.bottom + margin > m.now + m.height) v.scrollDOM.scrollTop = m.bottom + margin - m.height;
    },
  });
}

// ---- The editor ------------------------------------------------------------

/** A position of the document from the checker's line and column, where a
 * tab moves to the next of the columns 1, 9, 17, ... and every other
 * character takes as many columns as its bytes in UTF-8. */
export function positionOf(doc, line, column) {
  if (line < 1) return 0;
  if (line > doc.lines) return doc.length;
  const text = doc.line(line);
  let col = 1;
  let k = 0;
  while (k < text.length && col < column) {
    const code = text.text.codePointAt(k);
    if (code === 9) col += 8 - ((col - 1) % 8);
    else col += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    k += code >= 0x10000 ? 2 : 1;
  }
  return text.from + k;
}

/** The edit a hint's fix makes, {from, to, insert}, or null when the hint
 * has none: `width` columns at its line and column replaced. */
export function fixOf(doc, hint) {
  if (!hint || hint.replacement === null || hint.replacement === undefined) return null;
  const from = positionOf(doc, hint.line, hint.column);
  const to = positionOf(doc, hint.line, hint.column + hint.width);
  return { from, to: Math.max(from, to), insert: hint.replacement };
}

/** Underlines the reports [{line, column, messages, hint}], each with its
 * hint and, where the hint has one, its fix. */
export function showDiagnostics(view, reports) {
  const doc = view.state.doc;
  const diagnostics = reports.map((r) => {
    const from = positionOf(doc, r.line, r.column);
    const line = doc.lineAt(from);
    const word = /^[A-Za-z0-9_]+/.exec(doc.sliceString(from, line.to));
    const to = word ? from + word[0].length : Math.min(from + 1, line.to);
    const fix = fixOf(doc, r.hint);
    return {
      from,
      to: Math.max(to, from),
      severity: "error",
      message: r.messages.join("\n") + (r.hint ? `\nHint: ${r.hint.text}` : ""),
      actions: fix
        ? [
            {
              name: "Apply the fix",
              apply(v) {
                applyFix(v, fix);
              },
            },
          ]
        : [],
    };
  });
  view.dispatch(setDiagnostics(view.state, diagnostics));
}

/** Makes a fix's edit, {from, to, insert}, and puts the cursor after it. */
export function applyFix(view, fix) {
  view.dispatch({ changes: fix, selection: { anchor: fix.from + fix.insert.length }, scrollIntoView: true });
  view.focus();
}

/** The editor in `parent`, holding `text`; `onChange` after each change,
 * `onRun` on Ctrl+Enter (⌘+Enter on a Mac); `outlineOf(text)`, the
 * engine's outline of a program's text (none while the engine is not
 * ready), gives the state names it completes. */
export function createEditor(parent, text, onChange, onRun, outlineOf) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(),
        breakpointGutter,
        lintGutter(),
        highlightActiveLineGutter(),
        highlightSpecialChars(),
        // No bracket is typed for the student, who types the "}" too. The
        // suggestions are only taken once chosen with the arrow keys: Enter
        // with none chosen ends the line.
        history(),
        drawSelection(),
        indentOnInput(),
        indentUnit.of("    "),
        bracketMatching(),
        autocompletion({ override: [(context) => completeNames(context, outlineOf)], selectOnOpen: false }),
        zevarevLanguage(),
        runLines,
        keymap.of([
          {
            key: "Mod-Enter",
            run: () => {
              onRun();
              return true;
            },
          },
          ...defaultKeymap,
          ...searchKeymap,
          ...historyKeymap,
          ...completionKeymap,
          indentWithTab,
        ]),
        EditorView.lineWrapping,
        EditorView.contentAttributes.of({ "aria-label": "Program text", spellcheck: "false", tabindex: "0" }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) onChange();
        }),
      ],
    }),
  });
}
