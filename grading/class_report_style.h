// The class report page's one script and its style, written into every
// page: it loads nothing.
#pragma once

#include <string_view>

namespace dodar {

// The sorting of the tables, and the opening of a program's failures when
// a link leads to it. Its hash below is the one the page's policy allows:
// a change here needs its new hash there (tests/class_report checks it).
inline constexpr std::string_view kPageScript = R"js(
"use strict";
const sortStatus = document.getElementById("sort-status");
for (const table of document.querySelectorAll("table[data-sortable]")) {
  const heads = [...table.tHead.rows[0].cells];
  const body = table.tBodies[0];
  [...body.rows].forEach((row, index) => { row.dataset.order = index; });
  heads.forEach((head, column) => {
    const button = head.querySelector("button");
    if (!button) return;
    button.addEventListener("click", () => {
      const numeric = head.dataset.type === "number";
      const was = head.getAttribute("aria-sort");
      const ascending = was ? was === "descending" : !numeric;
      for (const other of heads) other.removeAttribute("aria-sort");
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = (row) => {
        const cell = row.cells[column];
        const value = cell.dataset.value ?? cell.textContent;
        return numeric ? Number(value) : value;
      };
      const rows = [...body.rows].sort((a, b) => {
        const x = key(a), y = key(b);
        const order = numeric ? x - y : x.localeCompare(y, "en", { numeric: true, sensitivity: "base" });
        return (ascending ? order : -order) || a.dataset.order - b.dataset.order;
      });
      body.append(...rows);
      sortStatus.textContent = `${table.caption.textContent}: sorted by ${button.textContent}, ` +
        (ascending ? "ascending" : "descending");
    });
  });
}
function openLinkedProgram() {
  const target = location.hash.length > 1 && document.getElementById(location.hash.slice(1));
  const details = target && target.querySelector("details");
  if (details) details.open = true;
}
addEventListener("hashchange", openLinkedProgram);
openLinkedProgram();
)js";
// Covers every character between the script tags, including the line breaks that begin and end the
// literal above, so even a changed space or comment in the script needs a new value. PageWriter
// puts this into the page's policy and writes the script unaltered. If the two differ, the browser
// refuses to run the script: the column buttons do nothing and a link to a program no longer opens
// its failures, though the page, being complete HTML, can still be read and opened by hand. The
// style needs no hash, because the policy allows inline styles.
inline constexpr std::string_view kPageScriptHash =
    "sha256-cYzrWel6iVqPc5O30xmAogcJm4aaQ5z9MAbIu8m/d2E=";

// Readable from 390 pixels up: the page never scrolls sideways, a table
// that is too wide scrolls in its own box. The colours keep a contrast of
// 4.5:1 or more against what they are on.
inline constexpr std::string_view kPageStyle = R"css(
:root { --ink: #1b1f24; --muted: #4b5563; --line: #d0d7de; --soft: #f3f5f7; --link: #0a4f9c;
  --passed: #1a7431; --failed: #b42318; color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink);
  background: #fff; overflow-wrap: break-word; }
header, main { max-width: 70rem; margin: 0 auto; padding: 0 1rem; }
header { padding-top: 1rem; }
h1 { font-size: 1.5rem; line-height: 1.25; margin: 0 0 .5rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .5rem; border-bottom: 2px solid var(--line); }
h3 { font-size: 1.05rem; margin: 0 0 .25rem; }
a { color: var(--link); }
a:focus-visible, button:focus-visible, summary:focus-visible, .scroll:focus-visible {
  outline: 3px solid var(--link); outline-offset: 2px; }
code, pre { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .9em; }
.facts { margin: 0; padding: 0; list-style: none; color: var(--muted); }
.facts li { display: inline; }
.facts li + li::before { content: " · "; }
.summary { font-weight: 600; margin: .5rem 0; }
.note { border-left: 4px solid #9a6700; background: #fff8e6; padding: .5rem .75rem; }
nav ul { display: flex; flex-wrap: wrap; gap: .25rem 1rem; padding: 0; margin: .5rem 0 0; list-style: none; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; }
thead th + th, td { padding-left: 1.25rem; }
caption { text-align: left; color: var(--muted); padding-bottom: .25rem; }
th, td { text-align: left; vertical-align: top; padding: .3rem .5rem; border-bottom: 1px solid var(--line); }
thead th { border-bottom: 2px solid var(--ink); white-space: nowrap; }
tbody th { font-weight: normal; }
tfoot th, tfoot td { border-bottom: 0; font-style: italic; }
.number { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.number.wraps { white-space: normal; }
th button { font: inherit; font-weight: 700; color: inherit; background: none; border: 0; padding: .1rem 0;
  cursor: pointer; text-align: inherit; }
th button::after { content: "\a0\2195"; color: var(--muted); }
th[aria-sort=ascending] button::after { content: "\a0\25B2"; color: inherit; }
th[aria-sort=descending] button::after { content: "\a0\25BC"; color: inherit; }
.bar { display: inline-block; width: 5rem; height: .7rem; margin-right: .4rem; background: #e4e8ec;
  border-radius: 3px; overflow: hidden; vertical-align: middle; }
.bar > span { display: block; height: 100%; background: var(--passed); }
.verdict { display: inline-block; padding: 0 .35rem; border-radius: 3px; color: #fff;
  font-size: .85em; font-weight: 700; text-align: center; }
.v-passed, .v-proved { background: var(--passed); }
.v-wrong, .v-disproved { background: var(--failed); }
.v-error { background: #9a3412; }
.v-loop { background: #6b21a8; }
.v-limit, .v-unknown { background: #7a4a00; }
.v-compile { background: #4b5563; }
.group { border: 1px solid var(--line); border-radius: 6px; padding: .75rem; margin: 0 0 1rem; }
.pattern { margin: .25rem 0; }
.strip { display: flex; flex-wrap: wrap; gap: 2px; list-style: none; padding: 0; margin: .25rem 0 .5rem; }
.strip li { width: 1.2rem; height: 1.2rem; border-radius: 2px; color: #fff; font-size: .75rem;
  line-height: 1.2rem; text-align: center; }
.programs { list-style: none; padding: 0; margin: 0; }
.programs > li { border-top: 1px solid var(--line); padding: .35rem 0; }
.programs > li:target { background: #eef5ff; }
summary { cursor: pointer; }
.name { overflow-wrap: anywhere; font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .95em; }
.score { color: var(--muted); white-space: nowrap; }
.failures { list-style: none; padding-left: 1rem; margin: .25rem 0; }
.failures li { margin: .35rem 0; }
.failures .verdict { min-width: 4.5rem; }
.case { font-weight: 600; }
.no-link { color: var(--muted); font-style: italic; }
.open, .no-link { margin-left: .5rem; }
.open { white-space: nowrap; }
pre { white-space: pre-wrap; background: var(--soft); padding: .5rem; margin: .25rem 0; }
@media (max-width: 40rem) {
  header, main { padding: 0 .75rem; }
  table { font-size: .875rem; }
  thead th, thead th.number { white-space: normal; }
  th:not([aria-sort]) button::after { content: none; }
  th, td { padding: .3rem .2rem; }
  thead th + th, td { padding-left: .5rem; }
  .bar { width: 3rem; }
}
.visually-hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);
  white-space: nowrap; }
)css";

}  // namespace dodar
