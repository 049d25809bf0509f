// The page's keys: one row a control, with the key that presses it from
// anywhere on the page, the editor too. From the table come the controls'
// aria-keyshortcuts and titles and the "Keys" help, so that what the page
// says of a key and what the key does are one thing.

/** [control's id, key as aria-keyshortcuts writes it, the key in words]. */
export const KEYS = [
  ["run", "Control+Enter", "Ctrl+Enter"],
  ["stop", "Escape", "Esc"],
  ["skip", "Alt+End", "Alt+End"],
  ["back", "Alt+ArrowLeft", "Alt+←"],
  ["step", "Alt+ArrowRight", "Alt+→"],
  ["play", "Alt+P", "Alt+P"],
  ["continue", "Alt+B", "Alt+B"],
  ["to-end", "Alt+End", "Alt+End"],
  ["lessons-button", "Alt+N", "Alt+N"],
  ["open-button", "Alt+O", "Alt+O"],
  ["share-button", "Alt+L", "Alt+L"],
  ["large-button", "Alt+T", "Alt+T"],
  ["add-world", "Alt+W", "Alt+W"],
  ["pan-left", "Alt+PageUp", "Alt+PgUp"],
  ["pan-right", "Alt+PageDown", "Alt+PgDn"],
  // A lesson's or an exercise's controls: one of each shows at a time.
  ["lesson-check", "Alt+K", "Alt+K"],
  ["exercise-check", "Alt+K", "Alt+K"],
  ["lesson-hint", "Alt+H", "Alt+H"],
  ["lesson-next", "Alt+Shift+N", "Alt+Shift+N"],
  ["lesson-link", "Alt+Shift+K", "Alt+Shift+K"],
  ["lesson-leave", "Alt+Shift+L", "Alt+Shift+L"],
  ["exercise-close", "Alt+Shift+C", "Alt+Shift+C"],
  ["prove-button", "Alt+Shift+P", "Alt+Shift+P"],
];

/** Whether `control` can be pressed now: shown, with every box around it,
 * and not off. */
export function pressable(control) {
  return Boolean(control) && !control.disabled && control.closest("[hidden]") === null;
}

/** The key of a keydown `event` as aria-keyshortcuts writes it
 * ("Alt+ArrowLeft", "Control+Enter"), whatever the keyboard's layout makes
 * of a letter with Alt (the key's place, `code`, names it). */
export function keyOf(event) {
  const letter = /^Key([A-Z])$/.exec(event.code || "");
  const key = letter ? letter[1] : event.key;
  const mods = [
    event.ctrlKey || event.metaKey ? "Control" : null,
    event.altKey ? "Alt" : null,
    event.shiftKey ? "Shift" : null,
  ];
  return [...mods.filter(Boolean), key].join("+");
}

/** The ids of the controls that `key` presses, in the table's order. */
export function controlsOf(key) {
  return KEYS.filter(([, k]) => k === key).map(([id]) => id);
}
