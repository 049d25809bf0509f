// The reader of step traces (runtime/trace.c writes them; docs/playground.md,
// "Watching your robot", describes them), of version 1 and 2: the trace's
// text read into columns of one entry per step, with the stack of waiting
// states at each step, checked against the program it should be of.
//
// Each step stands in a frame, one activation of a state: a state's step
// opens the frame of the state it calls. Version 2 says when each frame
// returns, and with which value; for version 1 the frame a step stands in
// follows from the program, the state around the step's call, and what a
// state returned is not known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/diagnostic_kind.h"

namespace dodar {

/// A cell that no step changed, in TraceSteps::cellAt.
inline constexpr int32_t kNoCell = -1;
/// The largest world the reader keeps: each cell takes a few bytes a step.
inline constexpr int32_t kMostTraceCells = 50'000'000;

/// One activation of a state.
struct TraceFrame {
  /// The state's name, an index into Trace::frameStates.
  int32_t state;
  /// The frame of the state that called it; -1 for main.
  int32_t parent;
  /// The line of the call statement; 0 for main.
  int32_t calledAt;
  /// The number of frames below it.
  int32_t depth;
  /// What it returned: 0 or 1, -1 when it did not return or it is not known.
  int8_t returns;
};

/// A run-time error that ended a run.
struct TraceError {
  int32_t line;
  std::string message;
  /// Its kind, known from its message.
  std::optional<DiagnosticKind> kind;
};

/// One run of the trace: its world and the steps it made.
struct TraceRun {
  int32_t number;
  int32_t size;
  /// The input cells, 0 for an empty one.
  std::vector<int32_t> cells;
  /// Where cell 0 is in a world that leaves room for the robot on both sides.
  int32_t offset;
  /// Its first step among all the trace's, and how many it made.
  int32_t first;
  int32_t count;
  /// Its final world as its `end` line shows it, if it ended.
  std::optional<std::string> end;
  std::optional<TraceError> error;
  /// For a run caught in an endless loop: the earlier step (counted from 1
  /// in the run) at which everything was as at the step it stopped at; 0
  /// when there is none or it is not such a run.
  int32_t repeats;
  int32_t rootFrame;
};

/// The trace read, the steps of all runs one after the other in columns.
struct Trace {
  int version = 0;
  /// Per step: its line, its name (an index into names), the robot's cell
  /// and what the grippers hold after it (0 for nothing), the remembered
  /// value (-1 for nothing), its result (-1 for none shown), the cell it
  /// changed (kNoCell for none) with what it held before and after, and
  /// the frame it stands in (for a state's step, the one it opens).
  std::vector<int32_t> line, op, pos, left, right, cellAt, cellBefore, cellAfter, frame;
  std::vector<int8_t> remembered, result;
  /// The names the steps call, each once, and whether each is a state.
  std::vector<std::string> names;
  std::vector<uint8_t> isState;
  /// The names of the states of the frames.
  std::vector<std::string> frameStates;
  std::vector<TraceFrame> frames;
  std::vector<TraceRun> runs;
  /// The lines that are not the trace's: what the run itself wrote.
  std::vector<std::string> reports;

  size_t count() const { return line.size(); }
};

/// Reads `text`, a trace of `source`: every step's call must stand on its
/// line in the program, or the error says which step does not. Also an
/// error: a text that is not a trace, and a world of more than
/// kMostTraceCells cells.
std::variant<Trace, std::string> readTrace(std::string_view text, std::string_view source);

}  // namespace dodar
