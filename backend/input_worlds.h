// The worlds of standard input, read by the runtime's own reader, the one
// with which a run reads them: `--make-cases` and the engine read them
// through this, so that a world, an input error and the words left after
// the last world are for them what they are for `--run`.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/run_facts.h"

namespace dodar {

/// A world of standard input as the simulator read it.
struct InputWorld {
  /// Its run's number, from 1, and the size read: below 1, a run of
  /// nothing, without cells.
  int run = 0;
  int size = 0;
  /// Its cells, valid while the world is handed over.
  std::span<const int> cells;
  /// False for the world that an input error stopped among its cells,
  /// whose cells are those read before the error.
  bool whole = true;

  /// The cells in a vector of their own, with the reader's strip that held
  /// them let go (`cells` is then empty): a taker that runs the world then
  /// holds no second strip.
  std::vector<int> moveCells();
};

/// How a reading of the worlds ended.
enum class WorldsEnd {
  /// Every world that the first number told was read.
  kAll,
  /// An input error stopped the reading; its report is written on standard
  /// error, as a run writes it, and lastRunError() tells it.
  kInputError,
  /// The taker stopped it.
  kStopped,
};

/// Reads the worlds of standard input from its start as a run reads them,
/// a line at a time, and runs none: each world goes to `take` as soon as
/// it is read, which may run it, and returns false to stop the reading.
/// After an input error among a world's cells, that world goes to `take`
/// last (not whole). Nothing is written on standard output. What `take`
/// throws is thrown again once the reading has stopped.
WorldsEnd readInputWorlds(const std::function<bool(InputWorld&)>& take);

/// What standard input held after a reading of the worlds that ended well
/// (a run's, or readInputWorlds'), read no further than the line already
/// read when `mayWait` is false (a terminal's input); nothing when only
/// white space followed.
std::optional<InputLeftFacts> inputLeft(bool mayWait);

}  // namespace dodar
