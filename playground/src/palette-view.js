// The palette's buttons under the editor: each writes its entry at the
// cursor (palette.js says where and how indented) and leaves the cursor
// where the next press, or the typing, goes on. The editor does not take
// the focus: on a phone, that would open the keyboard over the page.
import { OPERATIONS } from "./operations.js";
import { insertion, paletteEntries } from "./palette.js";
import { $, page } from "./page.js";

export function showPalette() {
  $("palette-list").replaceChildren(
    ...paletteEntries(OPERATIONS).map((entry, i) => {
      const button = document.createElement("button");
      button.type = "button";
      button.tabIndex = i === 0 ? 0 : -1;
      const label = document.createElement("code");
      label.textContent = entry.label;
      const words = document.createElement("span");
      words.className = "words";
      words.textContent = entry.words;
      button.append(label, words);
      button.addEventListener("click", () => insert(entry));
      return button;
    }),
  );
}

// A toolbar: one stop of Tab, the arrow keys, Home and End between its
// buttons, so that Tab from the editor reaches Run soon.
$("palette-list").addEventListener("keydown", (event) => {
  const buttons = [...$("palette-list").children];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0) return;
  const to = {
    ArrowRight: at + 1,
    ArrowDown: at + 1,
    ArrowLeft: at - 1,
    ArrowUp: at - 1,
    Home: 0,
    End: buttons.length - 1,
  }[event.key];
  if (to === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  const next = buttons[(to + buttons.length) % buttons.length];
  buttons[at].tabIndex = -1;
  next.tabIndex = 0;
  next.focus();
});

function insert(entry) {
  const view = page.editor;
  const change = insertion(view.state.doc.toString(), view.state.selection.main.head, entry);
  view.dispatch({
    changes: { from: change.from, to: change.to, insert: change.insert },
    selection: { anchor: change.anchor, head: change.head },
    scrollIntoView: true,
  });
}
