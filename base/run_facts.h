// What a run knew when it stopped with a run-time or input error, and what
// a reading of worlds left unread: the facts the run-time hints are made
// of, gathered by the backend's runs and read by the hints, so that each
// needs only this of the other.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostic_kind.h"

namespace dodar {

/// What the simulator knew when a run-time error stopped it.
struct RunErrorFacts {
  /// The kind of the error (of stage Run or Input), its text as the
  /// simulator wrote it and its line.
  DiagnosticKind kind = DiagnosticKind::OutOfSignalRange;
  std::string error;
  int line = 0;
  /// The robot's cell, what lies there (when the cell is on the strip) and
  /// the grippers' rocks (0 for nothing).
  int robot = 0;
  std::optional<int> cell;
  int left = 0;
  int right = 0;
  /// The cells of the world the run began with.
  int worldSize = 0;
  /// The states from main to the one that made the failing call (after a
  /// recursion, and the state it called again), and for a recursion the
  /// line of that call.
  std::vector<std::string> states;
  int callLine = 0;
  /// The cells of the first and the last rock on the strip, if any.
  std::optional<std::pair<int, int>> rocks;
  /// For an endless loop: the earlier call at which the run stood as it
  /// stands now, and its line.
  unsigned long long earlierCall = 0;
  int earlierLine = 0;
  /// For an endless loop, what ran in one round of it, from the earlier
  /// call to the last, when the run watched that.
  struct Loop {
    /// A then/else statement that ran and got the same answer every time.
    struct Test {
      int line = 0;
      bool answer = false;
    };
    std::vector<Test> tests;
    int testsLeftOut = 0;
    /// Then/else statements that ran and got both answers.
    int testsBothWays = 0;
    /// A return statement of a state that ran, which never ran itself, and
    /// the line of the test whose answer keeps it from running (0 when
    /// none does).
    struct Return {
      int line = 0;
      bool value = false;
      std::string state;
      int testLine = 0;
    };
    std::vector<Return> returns;
    int returnsLeftOut = 0;
  };
  std::optional<Loop> loop;
  /// For an input error (of stage Input, which tells what the reader
  /// expected), as the reader noted it: in which world (from 1) and which
  /// cell (from 1), and what it found instead; the size of the world it was
  /// reading is in `worldSize`.
  struct InputError {
    enum class Found { kEnd, kReadError, kWord, kRange, kTooLarge } found = Found::kEnd;
    int world = 0;
    int cell = 0;
    /// How many worlds the input's first number told (0 for an error in
    /// it), and the word found, as the report shows it without quotes.
    int runs = 0;
    std::string word;
  };
  std::optional<InputError> input;
};

/// What a reading of worlds that ended well never read: the input's first
/// number (how many worlds it told), the size of the last world read, and
/// the first words after them, one space between them, and whether more
/// follow; the first starts `offset` bytes from the start of the input.
struct InputLeftFacts {
  int runs = 0;
  int lastSize = 0;
  std::string left;
  bool more = false;
  long offset = 0;
};

}  // namespace dodar
