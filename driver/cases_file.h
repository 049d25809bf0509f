// The cases file: the worlds a program is checked on, and how each run must
// end. Plain text, a field a line, written by hand or by --make-cases:
//
//   # Every rock moves one cell to the right.
//   case: two rocks
//   world: 4 3 0 5 0        the world as the simulator reads it
//   final: - 3 - 5          the strip from cell 0; "-" (or 0) is empty
//   robot: 3                optional: where the robot must stand
//   left: -                 optional: what each gripper must hold
//   right: -
//
//   case: off the edge
//   world: 1 7
//   error: signal-range     a run-time error of this kind
//
// "final from -2: 7 - 3" lists the strip from cell -2 instead. Every cell
// that "final" does not list must be empty, so a shift by one cell is told
// from no shift at all. Blank lines and lines starting with "#" are left
// alone; a case runs from its "case:" line to the next.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dodar {

/// A run-time error a case may expect: its name in the cases file and the
/// simulator's text for it.
struct ErrorKind {
  std::string_view name;
  std::string_view text;
};

/// Every kind of run-time error, in the order the documentation lists them.
const std::vector<ErrorKind>& errorKinds();

/// The kind whose simulator text is `text`; nothing for any other text (the
/// call limit's, for one).
const ErrorKind* errorKindOfText(std::string_view text);

struct TestCase {
  std::string name;
  /// The line of its "case:".
  int line = 0;
  /// The cells of its world, cell 0 first.
  std::vector<int> world;
  /// The error kind's name, when the run must stop with that error.
  std::optional<std::string> error;
  /// Otherwise the strip the run must end with: `final` from cell
  /// `finalFrom` on, every other cell empty.
  int finalFrom = 0;
  std::vector<int> final;
  std::optional<int> robot;
  std::optional<int> left;
  std::optional<int> right;
};

/// What is wrong with a cases file, and on which line.
struct CasesFileError {
  int line = 0;
  std::string message;
};

/// The cases of a cases file's text, or its first mistake.
std::variant<std::vector<TestCase>, CasesFileError> parseCases(std::string_view text);

/// The largest world a case may have: the simulator's own limit.
constexpr int kLargestWorld = (2147483647 - 1000) / 3;

/// The text of a case in the form parseCases reads. With `onlyFinal`, the
/// robot and the grippers are written as comments, to be kept if wanted.
std::string caseText(const TestCase& testCase, bool onlyFinal);

/// A number as the simulator reads it (an optional sign and decimal digits),
/// or nothing for any other text or a number outside the range of int.
std::optional<int> parseInt(std::string_view text);

}  // namespace dodar
