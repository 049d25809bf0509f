// Share links: the program, its file name and the worlds in the part of the
// page's address after "#", each text as URL-safe base64 of its UTF-8, so
// that a link opens the same page anywhere without a server.

/** The longest link the page takes. */
export const LINK_LIMIT = 4_000_000;

/** `text` as URL-safe base64 of its UTF-8 bytes, without padding. */
export function encode(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** The text `encode` made; throws on what is not base64 of UTF-8. */
export function decode(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** The link to the page at `address` (any "#..." of it dropped) that
 * opens `program`, named `name`, with `worlds`, and replays `trace`, a
 * step trace of the program, when given. */
export function linkTo(address, { name, program, worlds, trace = null }) {
  const params = new URLSearchParams();
  params.set("name", name);
  params.set("program", encode(program));
  params.set("worlds", encode(worlds));
  if (trace !== null) params.set("trace", encode(trace));
  return address.replace(/#.*$/, "") + "#" + params.toString();
}

/** What a link's hash (without its "#") opens: {name, program, worlds,
 * trace} (trace null when it holds none);
 * null when it holds no program; {error} with the words to say when it
 * cannot be read. */
export function readLink(hash) {
  if (!hash) return null;
  if (hash.length > LINK_LIMIT)
    return { error: "The link is too long to be a playground link; nothing was opened from it." };
  try {
    const params = new URLSearchParams(hash);
    if (!params.has("program")) return null;
    return {
      name: params.get("name") || "program.kog",
      program: decode(params.get("program")),
      worlds: params.has("worlds") ? decode(params.get("worlds")) : "",
      trace: params.has("trace") ? decode(params.get("trace")) : null,
    };
  } catch {
    return { error: "This link's program cannot be read (it may have been cut short); nothing was opened from it." };
  }
}

/** The link to the page at `address` that opens the pack `packText` (or,
 * without it, the built-in course) at its exercise `lesson`. */
export function lessonLinkTo(address, { packText = null, lesson = null }) {
  const params = new URLSearchParams();
  if (packText !== null) params.set("pack", encode(packText));
  if (lesson) params.set("lesson", lesson);
  return address.replace(/#.*$/, "") + "#" + params.toString();
}

/** What the page says of a link it made of `what` ("the program and its
 * worlds"), `copied` or only put in the address bar, on a page at
 * `protocol`: a link to a page opened from disk opens only on this
 * computer, so it says so rather than that the link can be sent. */
export function linkWords(what, copied, protocol) {
  const told = copied
    ? `The link is copied; it holds ${what}.`
    : `The page's address now holds ${what}: copy it from the address bar.`;
  return protocol === "file:"
    ? `${told} This page was opened from this computer's disk, so the link opens only here: to share it, put the page ` +
        "on a web server, or send the files."
    : told;
}

/** What a lesson link's hash opens: {packText (null: the built-in course),
 * lesson (an exercise's name, or null)}; null when it opens no lesson;
 * {error} when its pack cannot be read. */
export function readLessonLink(hash) {
  if (!hash || hash.length > LINK_LIMIT) return null;
  const params = new URLSearchParams(hash);
  if (!params.has("pack") && !params.has("lesson")) return null;
  let packText = null;
  if (params.has("pack")) {
    try {
      packText = decode(params.get("pack"));
    } catch {
      return {
        error: "This link's exercises cannot be read (it may have been cut short); the first course opens instead.",
      };
    }
  }
  return { packText, lesson: params.get("lesson") || null };
}
