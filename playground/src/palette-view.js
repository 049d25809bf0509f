// The palette's buttons under the editor: each writes its entry at the
// cursor (palette.js says where and how indented) and leaves the cursor
// where the next press, or the typing, goes on. The editor does not take
// the focus: on a phone, that would open the keyboard over the page.
import { insertion, paletteEntries } from "./palette.js";
import { $, page } from "./page.js";

export function showPalette() {
  $("palette-list").replaceChildren(...paletteEntries().map((entry) => {
    const button = document.createElement("button");
    button.type = "button";
    const label = document.createElement("code");
    label.textContent = entry.label;
    const words = document.createElement("span");
    words.className = "words";
    words.textContent = entry.words;
    button.append(label, words);
    button.addEventListener("click", () => insert(entry));
    return button;
  }));
}

function insert(entry) {
  const view = page.editor;
  const change = insertion(view.state.doc.toString(), view.state.selection.main.head, entry);
  view.dispatch({ changes: { from: change.from, to: change.to, insert: change.insert },
    selection: { anchor: change.anchor, head: change.head }, scrollIntoView: true });
}
