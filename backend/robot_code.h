// A checked program as the instructions of the runtime's interpreter, which
// runs it without gcc exactly as its compiled simulator would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/run_facts.h"
#include "frontend/syntax.h"
#include "runtime/interpreter.h"

namespace dodar {

/// The instructions of a program and what they refer to.
struct RobotCode {
  std::vector<int> code;
  std::vector<zevarev_state> states;
  /// The states' names as the C file spells them; `states` points into them.
  std::vector<std::unique_ptr<std::string>> names;
  int mainState = 0;
};

/// The instructions of a program the checker accepted, which declares main.
/// Throws std::length_error when they would not fit the interpreter's
/// numbers (more than about two thousand million instruction words).
RobotCode translateForRun(const Program& program);

/// Runs `code` on the worlds of standard input as its compiled simulator
/// would, making at most `maxCalls` call statements (0: no limit), and
/// returns the exit status; a run-time error ends the process. Throws
/// std::bad_alloc when there is no memory for its frames.
int runRobotCode(const RobotCode& code, unsigned long long maxCalls);

/// How a world run on its own ended.
struct WorldEnd {
  /// The run-time error that stopped the run, as the simulator words it,
  /// and its line; empty when main returned.
  std::string error;
  int line = 0;
  /// The cells from the first rock to the last, the first of them at cell
  /// `first` (relative to input cell 0); none when no rock is left.
  int first = 0;
  std::vector<int> cells;
  /// The robot's cell and what each gripper holds (0 for nothing).
  int robot = 0;
  int left = 0;
  int right = 0;
  /// The calls the run made, the one that failed included.
  unsigned long long calls = 0;
};

/// Runs `code` on one world of one or more `cells`, as its simulator runs a
/// world, making at most `maxCalls` call statements (0: no limit), and
/// tells how it ended; a run-time error ends the run, not this process.
/// Writes nothing. Throws std::bad_alloc when there is no memory for it.
/// With `reached` (as long as `code.code`), the place of each call and
/// then/else statement that runs is set to 1 in it.
WorldEnd runWorld(const RobotCode& code, const std::vector<int>& cells, unsigned long long maxCalls,
                  std::vector<unsigned char>* reached = nullptr);

/// What the runtime knew at the last run-time error of this process, for
/// a hint.
RunErrorFacts lastRunError();

/// Has `reported` called after the report of a run-time error of
/// `runRobotCode`, before the run ends the process; nullptr for nothing.
void afterRunErrorReport(void (*reported)());

/// Whether the runs of `runRobotCode` from now on write their step trace
/// on standard error, as ZEVAREV_TRACE asks of a simulator.
void traceRuns(bool on);

/// Has `ended` called when a run of `runRobotCode` has ended without a
/// run-time error, before it returns; nullptr for nothing.
void afterRunEnds(void (*ended)());

}  // namespace dodar
