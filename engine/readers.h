// What the engine reads for pages (see readers.cc), and the one write of a
// file that the engine's calls and readings share.
#pragma once

#include <emscripten/val.h>

#include <string>

namespace dodar {

/// Writes the file `path` with `text` in one write (each write to a file
/// is a call into JavaScript, which grows the file each time); false when
/// it could not be written whole.
bool writeWhole(const char* path, const std::string& text);

/// An exercise pack as the page shows it: {title, exercises: [{name,
/// title, task, starter, tries, hints, prove, cases}]}, or {error: {line,
/// message}}.
emscripten::val readPack(const std::string& text);

/// A cases file as the page shows it: {title, prove, cases}, or {error:
/// {line, message}}.
emscripten::val readCases(const std::string& text);

/// The outline of a program's text: each state with its place, its span
/// and its calls.
emscripten::val outline(const std::string& name, const std::string& text);

/// The worlds of a text as the simulator reads them, with the input error
/// that stopped the reading or what a reading that ended well left unread.
emscripten::val readWorlds(const std::string& text);

/// A step trace of the program `programText`, read: columns of its steps
/// and frames, its runs and the lines beside it; {error} when it is none.
emscripten::val traceOf(const std::string& traceText, const std::string& programText);

}  // namespace dodar
