// What the engine reads for pages, with dodar's own readers: a program's
// outline (the front end's), the worlds of a text (the simulator's), a step
// trace (the backend's), a cases file and an exercise pack (grading's),
// each turned into the JavaScript values the page takes.
#include "engine/readers.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "backend/input_worlds.h"
#include "backend/robot_code.h"
#include "backend/trace_reader.h"
#include "base/diagnostic_kind.h"
#include "base/source_pos.h"
#include "frontend/outline.h"
#include "frontend/parser.h"
#include "grading/cases_file.h"
#include "grading/exercise_pack.h"
#include "hints/hints.h"
#include "platform/platform.h"
#include "runtime/interpreter.h"

namespace dodar {

using emscripten::val;

/// Writes the file `path` with `text` in one write (each write to a file
/// is a call into JavaScript, which grows the file each time); false when
/// it could not be written whole.
bool writeWhole(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && whole;
}

namespace {

val strings(const std::vector<std::string>& texts) {
  val list = val::array();
  for (const std::string& one : texts) list.call<void>("push", one);
  return list;
}

val ints(const std::vector<int>& numbers) {
  val list = val::array();
  for (const int one : numbers) list.call<void>("push", one);
  return list;
}

/// The cases of a checked cases file as the page shows them: each case's
/// name and visibility, and what a visible case asks, which is shown to
/// the student as the goal beside its world (of a hidden one, only its
/// name and, once checked, its verdict).
val casesShown(const CasesFile& file) {
  const auto optional = [](const std::optional<int>& value) {
    return value ? val(*value) : val::null();
  };
  val cases = val::array();
  CasesReader each = file.read();
  while (const std::optional<TestCase> one = each.next()) {
    val entry = val::object();
    entry.set("name", one->name);
    entry.set("visibility", std::string(visibilityName(one->visibility)));
    if (one->visibility == Visibility::kVisible) {
      entry.set("world", ints(one->world));
      if (one->error) {
        entry.set("error", *one->error);
      } else {
        entry.set("finalFrom", one->finalFrom);
        entry.set("final", ints(one->final));
      }
      entry.set("robot", optional(one->robot));
      entry.set("left", optional(one->left));
      entry.set("right", optional(one->right));
    }
    cases.call<void>("push", entry);
  }
  return cases;
}

val mistake(int line, const std::string& message) {
  val failure = val::object();
  failure.set("line", line);
  failure.set("message", message);
  val result = val::object();
  result.set("error", failure);
  return result;
}

/// An exercise pack as the page shows it: {title, exercises: [{name,
/// title, task, starter, tries, hints, prove, cases}]} (cases as
/// casesShown gives them), or {error: {line, message}} for a pack with a
/// mistake.
}  // namespace

val readPack(const std::string& text) {
  const std::variant<ExercisePack, PackError> read = readExercisePack(text);
  if (const PackError* error = std::get_if<PackError>(&read))
    return mistake(error->line, error->message);
  const ExercisePack& pack = std::get<ExercisePack>(read);
  val exercises = val::array();
  for (const Exercise& exercise : pack.exercises) {
    val shown = val::object();
    shown.set("name", exercise.name);
    shown.set("title", exercise.title);
    shown.set("task", exercise.task);
    shown.set("starter", exercise.starter);
    shown.set("tries", strings(exercise.tries));
    shown.set("hints", strings(exercise.hints));
    // The pack was read whole, its exercises' cases with it.
    const std::variant<CasesFile, CasesFileError> file = CasesFile::check(exercise.casesText);
    const CasesFile* checked = std::get_if<CasesFile>(&file);
    shown.set("cases", checked != nullptr ? casesShown(*checked) : val::array());
    shown.set("prove",
              checked != nullptr && checked->proof() ? val(checked->proof()->cells) : val::null());
    exercises.call<void>("push", shown);
  }
  val result = val::object();
  result.set("title", pack.title);
  result.set("exercises", exercises);
  return result;
}

/// A cases file as the page shows it: {title, prove, cases} (cases as
/// casesShown gives them), or {error: {line, message}}.
val readCases(const std::string& text) {
  const std::variant<CasesFile, CasesFileError> read = CasesFile::check(text);
  if (const CasesFileError* error = std::get_if<CasesFileError>(&read)) {
    return mistake(error->line, error->message);
  }
  const CasesFile& file = std::get<CasesFile>(read);
  val result = val::object();
  result.set("title", file.title() ? val(*file.title()) : val::null());
  result.set("prove", file.proof() ? val(file.proof()->cells) : val::null());
  result.set("cases", casesShown(file));
  return result;
}

namespace {

/// A place as {line, column}, counted as in the check's reports.
val placeOf(const SourcePos& pos) {
  val place = val::object();
  place.set("line", pos.line());
  place.set("column", pos.column());
  return place;
}

/// The worlds of a reading, as they come: each run's size and how many of
/// its cells were read, and the cells of all, one world after another.
struct WorldsRead {
  std::vector<int> sizes;
  std::vector<int> counts;
  std::vector<int> cells;
};

/// The whole text of the file `path`, and the file gone.
std::string takeFile(const char* path) {
  std::string text;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char piece[4096];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) text.append(piece, got);
    std::fclose(file);
  }
  std::remove(path);
  return text;
}

/// What an input error of kind `kind` expected, as the page is told.
const char* expectedName(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::SizeExpected: return "size";
    case DiagnosticKind::CellExpected: return "cell";
    case DiagnosticKind::WorldTooLarge: return "room";
    default: return "runs";
  }
}

const char* foundName(int found) {
  switch (found) {
    case ZEVAREV_FOUND_READ_ERROR: return "read error";
    case ZEVAREV_FOUND_WORD: return "word";
    case ZEVAREV_FOUND_RANGE: return "range";
    case ZEVAREV_FOUND_TOO_LARGE: return "too large";
    default: return "end";
  }
}

/// The input error that stopped a reading of `text`, whose report is
/// `message`: where it was found, as the front end counts lines and
/// columns, and what the simulator noted of it.
val inputErrorOf(const std::string& text, std::string message) {
  const zevarev_input_facts& facts = zevarev_input_error;
  const size_t offset = std::min(static_cast<size_t>(facts.offset), text.size());
  const SourcePos place = updatePosString(SourcePos(), std::string_view(text).substr(0, offset));
  val error = val::object();
  error.set("message", std::move(message));
  error.set("line", place.line());
  error.set("column", place.column());
  const RunErrorFacts run = lastRunError();
  error.set("expected", std::string(expectedName(run.kind)));
  error.set("found", std::string(foundName(facts.found)));
  error.set("world", facts.world);
  error.set("cell", facts.cell);
  const std::optional<std::string> hint = runHintFor(run);
  error.set("hint", hint ? val(*hint) : val::null());
  return error;
}

/// What a reading of `text` that ended well left unread, as `facts` tell
/// it: {text, more, line, column, hint}, the place that of its first word.
val leftOf(const std::string& text, const InputLeftFacts& facts) {
  const size_t offset = std::min(static_cast<size_t>(facts.offset), text.size());
  const SourcePos place = updatePosString(SourcePos(), std::string_view(text).substr(0, offset));
  val left = val::object();
  left.set("text", facts.left);
  left.set("more", facts.more);
  left.set("line", place.line());
  left.set("column", place.column());
  left.set("hint", inputLeftHintFor(facts));
  return left;
}

/// A copy of `column` as a typed array of JavaScript's own memory.
template <typename T>
val typedArray(const std::vector<T>& column) {
  return val(emscripten::typed_memory_view(column.size(), column.data())).call<val>("slice");
}

}  // namespace

/// The outline of `text`, a program named `name` as check takes it (the
/// outline does not depend on the name): each state as {name, place, span:
/// {first, last}, calls: [{name, place, builtin}]}. Nothing for a text too
/// large for a source.
val outline(const std::string&, const std::string& text) {
  val states = val::array();
  if (text.size() > kLargestSource) return states;
  for (const OutlineState& declared : outlineProgram(text)) {
    val state = val::object();
    state.set("name", std::string(declared.name));
    state.set("place", placeOf(declared.place));
    val span = val::object();
    span.set("first", placeOf(declared.first));
    span.set("last", placeOf(declared.last));
    state.set("span", span);
    val calls = val::array();
    for (const OutlineCall& called : declared.calls) {
      val call = val::object();
      call.set("name", std::string(called.name));
      call.set("place", placeOf(called.place));
      call.set("builtin", called.builtin);
      calls.call<void>("push", call);
    }
    state.set("calls", calls);
    states.call<void>("push", state);
  }
  return states;
}

/// The worlds of `text` read as `dodar --run` reads its standard input:
/// {worlds: [{size, cells}], error, left}, `left` null or what a reading
/// that ended well left unread (see leftOf), `error` null or the input error that
/// stopped the reading, with, when it stopped among a world's cells, that
/// world's `size` and the `cells` read before it. The text goes to the file /worlds, read as
/// standard input; what the reading writes goes to files of its own, so
/// that the report is the simulator's own bytes. Null when there was no
/// memory for the worlds.
val readWorlds(const std::string& text) {
  if (!writeWhole("/worlds", text) || std::freopen("/worlds", "rb", stdin) == nullptr ||
      std::freopen("/worlds-output", "wb", stdout) == nullptr ||
      std::freopen("/worlds-errors", "wb", stderr) == nullptr) {
    return val::null();
  }
  WorldsRead read;
  bool readAll = false;
  bool outOfMemory = false;
  try {
    readAll = readInputWorlds([&](InputWorld& world) {
                read.sizes.push_back(world.size);
                read.counts.push_back(static_cast<int>(world.cells.size()));
                read.cells.insert(read.cells.end(), world.cells.begin(), world.cells.end());
                return true;
              }) == WorldsEnd::kAll;
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::remove("/worlds");
  takeFile("/worlds-output");
  std::string report = takeFile("/worlds-errors");
  if (outOfMemory) return val::null();

  val all = val::global("Int32Array")
                .new_(val(emscripten::typed_memory_view(read.cells.size(), read.cells.data())));
  val worlds = val::array();
  size_t first = 0;
  for (size_t i = 0; i < read.sizes.size(); ++i) {
    const size_t count = static_cast<size_t>(read.counts[i]);
    val world = val::object();
    world.set("size", read.sizes[i]);
    world.set("cells", all.call<val>("subarray", first, first + count));
    worlds.call<void>("push", world);
    first += count;
  }
  val result = val::object();
  result.set("left", val::null());
  if (readAll) {
    result.set("error", val::null());
    if (const std::optional<InputLeftFacts> left = inputLeft(true))
      result.set("left", leftOf(text, *left));
  } else {
    val error = inputErrorOf(text, std::move(report));
    // The world the error stopped in is no world read.
    if (lastRunError().kind == DiagnosticKind::CellExpected) {
      val stopped = worlds.call<val>("pop");
      error.set("size", stopped["size"]);
      error.set("cells", stopped["cells"]);
    }
    result.set("error", error);
  }
  result.set("worlds", worlds);
  return result;
}

/// The trace read as engine.js hands it on: each column of the steps and
/// of the frames a typed array, the rest objects; {error} when it cannot be
/// read.
val traceOf(const std::string& traceText, const std::string& programText) {
  const std::variant<Trace, std::string> read = readTrace(traceText, programText);
  val result = val::object();
  if (const std::string* error = std::get_if<std::string>(&read)) {
    result.set("error", *error);
    return result;
  }
  const Trace& t = std::get<Trace>(read);
  const std::pair<const char*, const std::vector<int32_t>*> columns[] = {
      {"line", &t.line},
      {"op", &t.op},
      {"pos", &t.pos},
      {"left", &t.left},
      {"right", &t.right},
      {"cellAt", &t.cellAt},
      {"cellBefore", &t.cellBefore},
      {"cellAfter", &t.cellAfter},
      {"frame", &t.frame}};
  for (const auto& [name, column] : columns) result.set(name, typedArray(*column));
  result.set("remembered", typedArray(t.remembered));
  result.set("result", typedArray(t.result));
  result.set("count", static_cast<double>(t.count()));
  result.set("version", t.version);
  val names = val::array();
  val isState = val::array();
  for (size_t i = 0; i < t.names.size(); ++i) {
    names.call<void>("push", t.names[i]);
    isState.call<void>("push", t.isState[i] != 0);
  }
  result.set("names", names);
  result.set("isState", isState);
  val frameStates = val::array();
  for (const std::string& state : t.frameStates) frameStates.call<void>("push", state);
  result.set("frameStates", frameStates);
  // The frames as columns, which engine.js makes objects of.
  std::vector<int32_t> state, parent, calledAt, depth;
  std::vector<int8_t> returns;
  for (const TraceFrame& frame : t.frames) {
    state.push_back(frame.state);
    parent.push_back(frame.parent);
    calledAt.push_back(frame.calledAt);
    depth.push_back(frame.depth);
    returns.push_back(frame.returns);
  }
  val frames = val::object();
  frames.set("state", typedArray(state));
  frames.set("parent", typedArray(parent));
  frames.set("calledAt", typedArray(calledAt));
  frames.set("depth", typedArray(depth));
  frames.set("returns", typedArray(returns));
  result.set("frames", frames);
  val runs = val::array();
  for (const TraceRun& run : t.runs) {
    val r = val::object();
    r.set("number", run.number);
    r.set("size", run.size);
    r.set("cells", typedArray(run.cells));
    r.set("offset", run.offset);
    r.set("first", run.first);
    r.set("count", run.count);
    r.set("end", run.end ? val(*run.end) : val::null());
    if (run.error) {
      val error = val::object();
      error.set("line", run.error->line);
      error.set("message", run.error->message);
      error.set("kind",
                run.error->kind ? val(std::string(kindInfo(*run.error->kind).name)) : val::null());
      r.set("error", error);
    } else {
      r.set("error", val::null());
    }
    r.set("repeats", run.repeats);
    r.set("rootFrame", run.rootFrame);
    runs.call<void>("push", r);
  }
  result.set("runs", runs);
  val reports = val::array();
  for (const std::string& report : t.reports) reports.call<void>("push", report);
  result.set("reports", reports);
  return result;
}

}  // namespace dodar
