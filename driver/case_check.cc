// The verdicts. A run's end is compared with the case in the order a
// student would look: the cells from the left, then the robot, then the
// grippers; the first difference is the one told.
#include "driver/case_check.h"

#include <charconv>
#include <limits>
#include <new>
#include <sstream>
#include <utility>

#include "driver/compilation.h"

namespace dodar {

namespace {

// Compiles a program once, runs it on case after case and turns each run's end into a verdict with
// a one-line detail; also turns a whole result into bytes and back. checkProgramOnCases hands what
// runWorld returns to judge, which deals first with a run that stopped on an error and compares
// cells, robot and grippers only for one that ended normally. The text below is how judge tells a
// run stopped by the call limit, by the beginning of its error. encodeResult and decodeResult must
// handle the same fields in the same order.
constexpr std::string_view kLimitText = "The run was stopped after ";

std::string holding(int value) {
  return value == 0 ? "is empty" : "holds " + std::to_string(value);
}

std::string shouldHold(int value) {
  return value == 0 ? "should be empty" : "should hold " + std::to_string(value);
}

/// The cell of the strip at `cell` in a run's end.
int cellAt(const WorldEnd& end, long long cell) {
  // A cell outside the stored strip counts as empty. With first = 5 and cells 2, 0, 1, cell 7
  // gives index 2 and so 1, while cell 4 gives index -1 and so 0.
  const long long at = cell - end.first;
  return at >= 0 && at < static_cast<long long>(end.cells.size()) ? end.cells[at] : 0;
}

/// The first cell where the strip differs from the case's final strip, and
/// the text that tells it; nothing when none does.
std::optional<std::string> firstDifferentCell(const TestCase& testCase, const WorldEnd& end) {
  // Only cells that hold a rock in one strip or the other can differ: those
  // that the case lists and those from the run's first rock to its last.
  // The strips may lie billions of cells apart, so only these are looked at.
  using Span = std::pair<long long, long long>;  // [from, to)
  std::vector<Span> spans = {{testCase.finalFrom, testCase.finalFrom + static_cast<long long>(
                                                                          testCase.final.size())}};
  // A run that left no cells adds no span; the case's own cells are then each compared with 0.
  if (!end.cells.empty()) {
    spans.push_back({end.first, end.first + static_cast<long long>(end.cells.size())});
    // The span that starts further left goes first, since the first difference met is the one
    // told.
    if (spans[1].first < spans[0].first) std::swap(spans[0], spans[1]);
  }
  // Where the spans overlap, `done` keeps a cell from being looked at twice: with [0, 3) and [2,
  // 6) the second pass starts at cell 3.
  long long done = std::numeric_limits<long long>::min();
  for (const auto& [from, to] : spans) {
    for (long long cell = std::max(from, done); cell < to; ++cell) {
      const long long at = cell - testCase.finalFrom;
      const int expected =
          at >= 0 && at < static_cast<long long>(testCase.final.size()) ? testCase.final[at] : 0;
      const int found = cellAt(end, cell);
      if (expected != found) {
        return "cell " + std::to_string(cell) + " " + shouldHold(expected) + ", but " +
               holding(found);
      }
    }
    done = std::max(done, to);
  }
  return std::nullopt;
}

std::string errorLine(const WorldEnd& end) {
  return "Error on line " + std::to_string(end.line) + ": " + end.error;
}

// Encoding: each field a decimal number or a string as its length, ':' and
// its bytes, each followed by one space.
class Encoder {
 public:
  Encoder& number(long long value) {
    bytes_ += std::to_string(value) + ' ';
    return *this;
  }
  // The length in front lets the text hold spaces, colons and line breaks without escaping:
  // number(12) and then text("ab") append "12 2:ab ".
  Encoder& text(std::string_view value) {
    bytes_ += std::to_string(value.size()) + ':';
    bytes_ += value;
    bytes_ += ' ';
    return *this;
  }
  std::string bytes_;
};

// Reads back what Encoder writes. A malformed field sets `failed` and drops the remaining bytes,
// so the reads after it fail too and return 0 or an empty string. A caller can therefore read
// several fields in a row and test `failed` once, before it uses them.
class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : rest_(bytes) {}
  bool failed = false;
  bool done() const { return rest_.empty(); }

  long long number() {
    long long value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    // The test for the end of the bytes comes before `*end` is read; a number cut off before its
    // space is a failure, not a shorter number.
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ' ') {
      failed = true;
      rest_ = {};
      return 0;
    }
    rest_.remove_prefix(end - rest_.data() + 1);
    return value;
  }
  int integer() {
    const long long value = number();
    // A number outside the range of int marks the failure but leaves the remaining bytes in place;
    // the converted value must not be used.
    if (value < -2147483648LL || value > 2147483647LL) failed = true;
    return static_cast<int>(value);
  }
  std::string text() {
    size_t length = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
    const size_t head = static_cast<size_t>(end - rest_.data()) + 1;
    // The earlier tests ensure that `head` is at most the size left, so the subtraction cannot
    // wrap. In "2:ab 7 " head is 2 and length 2, the space is found at index 4, and five bytes are
    // removed, leaving "7 ".
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ':' ||
        rest_.size() - head < length + 1 || rest_[head + length] != ' ') {
      failed = true;
      rest_ = {};
      return {};
    }
    std::string value(rest_.substr(head, length));
    rest_.remove_prefix(head + length + 1);
    return value;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed: return "passed";
    case Verdict::kWrong: return "wrong";
    case Verdict::kError: return "error";
    case Verdict::kLoop: return "loop";
    case Verdict::kLimit: return "limit";
    case Verdict::kCompile: return "compile";
  }
  return "?";
}

CaseResult judge(const TestCase& testCase, const WorldEnd& end) {
  CaseResult result;
  result.end = end;
  if (!end.error.empty()) {
    result.line = end.line;
    const ErrorKind* kind = errorKindOfText(end.error);
    // The verdict is still the default, kPassed: stopping with the very error that the case
    // expects is a pass, even for an endless loop. The line of the error is kept all the same.
    if (kind != nullptr && testCase.error && kind->name == *testCase.error) return result;
    result.detail = errorLine(end);
    if (testCase.error) result.detail += " (the case expects " + *testCase.error + ")";
    // The limit is looked for only in a text that has no error kind. Any other text without a kind
    // ends as kError, like the kinds other than endless-loop.
    result.verdict = kind == nullptr && end.error.starts_with(kLimitText) ? Verdict::kLimit
                     : kind != nullptr && kind->name == "endless-loop" ? Verdict::kLoop
                                                                        : Verdict::kError;
    return result;
  }
  // Wrong until shown otherwise: only the last branch below, reached when no comparison found a
  // difference, sets kPassed. The robot and the grippers are compared only where the case gives a
  // value for them.
  result.verdict = Verdict::kWrong;
  if (testCase.error) {
    result.detail = "the run should stop with " + *testCase.error + ", but it ended";
    return result;
  }
  if (std::optional<std::string> cell = firstDifferentCell(testCase, end)) {
    result.detail = std::move(*cell);
  } else if (testCase.robot && *testCase.robot != end.robot) {
    result.detail = "the robot should stand on cell " + std::to_string(*testCase.robot) +
                    ", but stands on cell " + std::to_string(end.robot);
  } else if (testCase.left && *testCase.left != end.left) {
    result.detail = "the left gripper " + shouldHold(*testCase.left) + ", but " + holding(end.left);
  } else if (testCase.right && *testCase.right != end.right) {
    result.detail = "the right gripper " + shouldHold(*testCase.right) + ", but " + holding(end.right);
  } else {
    result.verdict = Verdict::kPassed;
  }
  return result;
}

ProgramResult checkProgramOnCases(const std::string& file, const std::vector<TestCase>& cases,
                                  unsigned long long maxCalls, Platform& platform,
                                  bool followLinks) {
  ProgramResult result;
  result.file = file;
  std::ostringstream reports;
  // Both report streams are the same one, so the messages stay in the order in which they were
  // written.
  std::optional<RobotCode> code = checkedRobotCode(file, platform, reports, reports, !followLinks);
  if (!code) {
    result.compileErrors = reports.str();
    // One result for each case even here, so that the results still match the cases by index.
    result.cases.resize(cases.size(), CaseResult{Verdict::kCompile, "does not compile", 0, {}});
    return result;
  }
  for (const TestCase& testCase : cases) {
    // Running out of memory costs this case alone: it gets an error verdict and the loop goes on
    // with the next.
    try {
      result.cases.push_back(judge(testCase, runWorld(*code, testCase.world, maxCalls)));
    } catch (const std::bad_alloc&) {
      result.cases.push_back(CaseResult{Verdict::kError, "not enough memory for the run", 0, {}});
    }
  }
  return result;
}

// Each optional part follows a 1 or a 0 that says whether it is there. A file "a" that compiled,
// with one passed case and no stored end, becomes "1:a 0 1 0 0: 0 0 ".
std::string encodeResult(const ProgramResult& result) {
  Encoder out;
  out.text(result.file).number(result.compileErrors ? 1 : 0);
  if (result.compileErrors) out.text(*result.compileErrors);
  out.number(static_cast<long long>(result.cases.size()));
  for (const CaseResult& one : result.cases) {
    out.number(static_cast<int>(one.verdict)).text(one.detail).number(one.line);
    out.number(one.end ? 1 : 0);
    if (!one.end) continue;
    const WorldEnd& end = *one.end;
    out.text(end.error).number(end.line).number(end.first).number(end.robot);
    out.number(end.left).number(end.right).number(static_cast<long long>(end.cells.size()));
    for (const int cell : end.cells) out.number(cell);
  }
  // A member is not moved by a plain return, so without std::move the whole string would be
  // copied.
  return std::move(out.bytes_);
}

std::optional<ProgramResult> decodeResult(std::string_view bytes) {
  Decoder in(bytes);
  ProgramResult result;
  result.file = in.text();
  if (in.number() != 0) result.compileErrors = in.text();
  const long long count = in.number();
  // Testing `failed` here ends the loop at the first missing field, however large a count the
  // bytes claim.
  for (long long i = 0; i < count && !in.failed; ++i) {
    CaseResult one;
    const long long verdict = in.number();
    // The range test rests on kCompile being the last verdict; one added after it would be refused
    // here. Verdicts travel as their numbers, so both processes need the same order.
    if (verdict < 0 || verdict > static_cast<int>(Verdict::kCompile)) return std::nullopt;
    one.verdict = static_cast<Verdict>(verdict);
    one.detail = in.text();
    one.line = in.integer();
    if (in.number() != 0) {
      WorldEnd end;
      end.error = in.text();
      end.line = in.integer();
      end.first = in.integer();
      end.robot = in.integer();
      end.left = in.integer();
      end.right = in.integer();
      const long long cells = in.number();
      // A cell takes at least two bytes, a digit and a space, so a count above the number of bytes
      // cannot be right. It is refused before reserve could ask for that much memory.
      if (cells < 0 || static_cast<unsigned long long>(cells) > bytes.size()) return std::nullopt;
      end.cells.reserve(static_cast<size_t>(cells));
      for (long long c = 0; c < cells && !in.failed; ++c) end.cells.push_back(in.integer());
      one.end = std::move(end);
    }
    result.cases.push_back(std::move(one));
  }
  // Failures not yet acted on are caught here, such as an int out of range in the last case. Bytes
  // left over after the last case also make the result invalid.
  if (in.failed || !in.done()) return std::nullopt;
  return result;
}

}  // namespace dodar
