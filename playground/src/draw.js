// Drawing: rocks sized to their cells, the strip around the robot, the
// overview of the whole strip (which pans the strip), and each world's end
// drawn small beside what its run printed.
import { stateBefore } from "./trace.js";
import { worldSaid } from "./outcome.js";
import { $, MOST_WORLDS_SHOWN, RUN_LIMIT, page } from "./page.js";
import { chooseRun, goTo, render, stopPlaying } from "./watch.js";
import { cellName } from "./narration.js";

/** A rock with its number as large as fits `width` by `height` rem, on
 * as many lines (up to three) as make it largest. */
export function fittedRock(value, width, height = 2.1) {
  const rock = document.createElement("span");
  rock.className = "rock";
  const text = String(value);
  rock.title = text;
  const room = width - 0.4; // the rock's padding
  let best = 1,
    size = 0;
  for (let lines = 1; lines <= 3 && lines <= text.length; lines++) {
    const fits = Math.min(0.95, room / (Math.ceil(text.length / lines) * 0.64), height / (lines * 1.1));
    if (fits > size + 0.01) {
      size = fits;
      best = lines;
    }
  }
  const per = Math.ceil(text.length / best);
  const parts = [];
  for (let k = 0; k < text.length; k += per) parts.push(text.slice(k, k + per));
  rock.textContent = parts.join("\n");
  if (best > 1) rock.classList.add("lines");
  rock.style.fontSize = size.toFixed(3) + "rem";
  return rock;
}

export function showEnds(trace) {
  const list = $("ends");
  const items = trace.summary
    ? trace.runs.slice(0, MOST_WORLDS_SHOWN).map((run, r) => {
        const li = document.createElement("li");
        const end = stateBefore(trace, run, run.count + 1);
        const last = run.first + run.count - 1;
        const pos = run.count ? trace.pos[last] : 0;
        const limited = run.error && /stopped after (\d+) calls?,/.exec(run.error.message);
        const cut = limited && Number(limited[1]) < RUN_LIMIT;
        const button = document.createElement("button");
        button.type = "button";
        button.className = "button";
        button.textContent = `World ${run.number}`;
        button.addEventListener("click", () => {
          stopPlaying();
          chooseRun(r);
          goTo(page.trace.runs[r].count);
        });
        const said = document.createElement("span");
        said.className = "said" + (run.error ? " failed" : "");
        said.textContent = cut
          ? `(after its first ${Number(limited[1]).toLocaleString("en")} steps; the output has its end)`
          : run.error
            ? `Error on line ${run.error.line}: ${run.error.message}`
            : run.end === ""
              ? "(an empty line: no rock left)"
              : worldSaid(run.end);
        const picture = document.createElement("div");
        picture.className = "mini";
        picture.setAttribute("role", "img");
        const from = Math.min(0, pos),
          to = Math.min(Math.max(run.size - 1, pos), from + 39);
        const cells = [];
        for (let c = from; c <= to; c++) {
          const cell = document.createElement("span");
          cell.className = "mini-cell" + (c === pos ? " robot-here" : "") + (c < 0 || c >= run.size ? " outside" : "");
          const v = end.world[c + run.offset];
          if (v) cell.textContent = String(v);
          cells.push(cell);
        }
        picture.append(...cells);
        const words = [];
        for (let c = from; c <= to; c++)
          if (end.world[c + run.offset]) words.push(`rock ${end.world[c + run.offset]} at cell ${c}`);
        picture.setAttribute(
          "aria-label",
          `World ${run.number} at the end: ${words.length ? words.join(", ") : "no rock"}; ` +
            `the robot at cell ${pos}${run.error ? ", stopped by the error" : ""}`,
        );
        li.append(button, said, picture);
        const held = [
          [end.left, "left"],
          [end.right, "right"],
        ]
          .filter(([v]) => v)
          .map(([v, side]) => `${v} (${side})`);
        if (held.length) {
          const holds = document.createElement("span");
          holds.className = "holds";
          holds.textContent = `The robot holds ${held.join(" and ")}.`;
          li.append(holds);
        }
        return li;
      })
    : [];
  list.replaceChildren(...items);
  $("ends-title").hidden = !items.length;
}

let cellSizes = null;
addEventListener("resize", forgetCellSizes);
export function forgetCellSizes() {
  cellSizes = null;
}
export function cellRem() {
  if (!cellSizes) cellSizes = measureCells();
  return cellSizes;
}
export function measureCells() {
  const box = $("strip-box");
  const style = getComputedStyle(box);
  const probe = document.createElement("div");
  probe.style.width = "calc(var(--cell) + var(--gap))";
  box.append(probe);
  const pitch = probe.getBoundingClientRect().width;
  probe.remove();
  return { pitch: pitch || 54, cell: parseFloat(style.getPropertyValue("--cell")) || 3.4 };
}
export function cellsShown() {
  return Math.max(3, Math.floor(($("strip-box").clientWidth - 10) / cellRem().pitch));
}

export function drawStrip(run, pos, left, right, failed, sizes) {
  const box = $("strip-box");
  const count = sizes.shown;
  const room = cellRem().cell;
  const lowest = -run.offset,
    highest = run.size + run.offset - 1;
  if ($("follow").checked || page.first < lowest) {
    if (page.first < lowest || pos < page.first + 1 || pos > page.first + count - 2)
      page.first = pos - Math.floor(count / 2);
  }
  page.first = Math.max(lowest, Math.min(highest - count + 1, page.first));
  const strip = $("strip");
  const hadFocus = strip.contains(document.activeElement);
  // One cell is reached by Tab (the one last looked at, or the robot's),
  // the arrow keys go to the others.
  const inView = (c) => c !== null && c >= page.first && c < page.first + count;
  const focused = inView(page.cellFocus) ? page.cellFocus : inView(pos) ? pos : page.first;
  const slots = [];
  for (let c = page.first; c < page.first + count; c++) {
    const slot = document.createElement("div");
    slot.className = "slot";
    slot.setAttribute("role", "img");
    slot.dataset.cell = String(c);
    slot.tabIndex = c === focused ? 0 : -1;
    slot.setAttribute("aria-label", cellName(c, page.world[c + run.offset] || 0, c === pos));
    const bot = document.createElement("div");
    bot.className = "bot";
    if (c === pos) {
      const robot = document.createElement("div");
      robot.className = "robot" + (failed ? " failed" : "");
      for (const [name, held] of [
        ["left", left],
        ["right", right],
      ]) {
        const g = document.createElement("div");
        g.className = "gripper";
        const label = document.createElement("span");
        label.className = "name";
        label.textContent = name;
        g.append(label);
        if (held) g.append(fittedRock(held, room - 0.35, 1.9));
        robot.append(g);
      }
      bot.append(robot);
    }
    const cell = document.createElement("div");
    cell.className =
      "cell" + (c < 0 || c >= run.size ? " outside" : "") + (c === pos ? (failed ? " failed" : " here") : "");
    const v = page.world[c + run.offset];
    if (v) cell.append(fittedRock(v, room - 0.1));
    const index = document.createElement("span");
    index.className = "index";
    index.textContent = String(c);
    slot.append(bot, cell, index);
    slots.push(slot);
  }
  strip.replaceChildren(...slots);
  // A group of cells, each a picture with its name, once there are
  // cells; a picture without them.
  box.setAttribute("role", "group");
  if (hadFocus) slots[focused - page.first].focus({ preventScroll: true });
  box.setAttribute(
    "aria-label",
    `The strip, cells ${page.first} to ${page.first + count - 1}; the robot at cell ${pos}`,
  );
}

export function drawOverview(run, pos, sizes) {
  const canvas = $("overview");
  const ratio = devicePixelRatio || 1;
  const width = Math.max(1, Math.floor(sizes.width * ratio)),
    height = Math.max(1, Math.floor(sizes.height * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const g = canvas.getContext("2d");
  g.clearRect(0, 0, width, height);
  const from = Math.min(0, pos),
    to = Math.max(run.size, pos + 1);
  const cellsPerPx = (to - from) / width;
  // The input's cells on a light ground, rocks as bars as high as their number.
  g.fillStyle = "#e8edf5";
  g.fillRect((0 - from) / cellsPerPx, 0, run.size / cellsPerPx, height);
  let most = 1;
  const stride = Math.max(1, Math.floor(cellsPerPx / 8));
  for (let c = 0; c < run.size; c += stride) most = Math.max(most, Math.abs(page.world[c + run.offset]));
  g.fillStyle = "#8a4b20";
  for (let x = 0; x < width; x++) {
    const a = from + Math.floor(x * cellsPerPx),
      b = Math.max(a + 1, from + Math.floor((x + 1) * cellsPerPx));
    let v = 0;
    for (let c = a; c < b; c += stride) {
      const w = page.world[c + run.offset];
      if (Math.abs(w) > Math.abs(v)) v = w;
    }
    if (v) {
      const h = Math.max(2, Math.round((Math.abs(v) / most) * (height - 4)));
      g.fillRect(x, height - h, 1, h);
    }
  }
  const count = sizes.shown;
  // The part shown framed, the robot a line.
  g.strokeStyle = "#1d4ed8";
  g.lineWidth = 2 * ratio;
  g.strokeRect((page.first - from) / cellsPerPx, 1, Math.max(3, count / cellsPerPx), height - 2);
  g.fillStyle = "#b91c1c";
  g.fillRect((pos + 0.5 - from) / cellsPerPx - ratio, 0, 2 * ratio, height);
  canvas.setAttribute("aria-valuemin", String(-run.offset));
  canvas.setAttribute("aria-valuemax", String(run.size + run.offset - 1));
  canvas.setAttribute("aria-valuenow", String(page.first));
  canvas.setAttribute("aria-valuetext", `cells ${page.first} to ${page.first + count - 1}, the robot at ${pos}`);
  canvas.dataset.from = String(from);
  canvas.dataset.cellsPerPx = String(cellsPerPx / ratio);
}

export function panTo(first) {
  if (!page.trace) return;
  $("follow").checked = false;
  page.first = Math.round(first);
  render();
}

export function overviewPan(event) {
  const canvas = $("overview");
  if (!page.trace || !canvas.dataset.cellsPerPx) return;
  const rect = canvas.getBoundingClientRect();
  const cell = Number(canvas.dataset.from) + (event.clientX - rect.left) * Number(canvas.dataset.cellsPerPx);
  panTo(cell - cellsShown() / 2);
}
$("overview").addEventListener("pointerdown", (event) => {
  $("overview").setPointerCapture(event.pointerId);
  overviewPan(event);
});
$("overview").addEventListener("keydown", (event) => {
  if (!page.trace) return;
  const run = page.trace.runs[page.runIndex],
    screen = Math.max(1, cellsShown() - 1);
  const to = {
    ArrowLeft: page.first - screen,
    ArrowRight: page.first + screen,
    PageUp: page.first - 10 * screen,
    PageDown: page.first + 10 * screen,
    Home: 0,
    End: run.size - cellsShown(),
  }[event.key];
  if (to === undefined) return;
  event.preventDefault();
  panTo(to);
});
$("overview").addEventListener("pointermove", (event) => {
  if (event.buttons) overviewPan(event);
});
// The arrow keys from cell to cell, the strip following past its edges.
$("strip").addEventListener("keydown", (event) => {
  const from = event.target.dataset && event.target.dataset.cell;
  const step = { ArrowLeft: -1, ArrowRight: 1 }[event.key];
  if (!page.trace || from === undefined || !step || event.altKey || event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  const run = page.trace.runs[page.runIndex];
  const to = Math.max(-run.offset, Math.min(run.size + run.offset - 1, Number(from) + step));
  page.cellFocus = to;
  const shown = cellsShown();
  if (to < page.first) panTo(to);
  else if (to >= page.first + shown) panTo(to - shown + 1);
  else render();
});
$("strip").addEventListener("focusin", (event) => {
  if (event.target.dataset && event.target.dataset.cell !== undefined)
    page.cellFocus = Number(event.target.dataset.cell);
});
$("pan-left").addEventListener("click", () => panTo(page.first - Math.max(1, cellsShown() - 1)));
$("pan-right").addEventListener("click", () => panTo(page.first + Math.max(1, cellsShown() - 1)));
$("follow").addEventListener("change", () => {
  if (page.trace) render();
});
addEventListener("resize", () => {
  if (page.trace) render();
});
