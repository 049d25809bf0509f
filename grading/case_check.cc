// The verdicts. A run's end is compared with the case in the order a
// student would look: the cells from the left, then the robot, then the
// grippers; the first difference is the one told.
#include "grading/case_check.h"

#include <charconv>
#include <limits>
#include <new>
#include <utility>

#include "grading/record_codec.h"

namespace dodar {

namespace {

// Matched only as a prefix in `judge`, so whatever follows these words in a run's error text has
// no influence on the verdict.
constexpr std::string_view kLimitText = "The run was stopped after ";

// Zero stands for no rock, in a cell as in a gripper, so it gets its own wording. With
// `shouldHold` this makes texts such as "cell 4 should hold 2, but is empty".
std::string holding(int value) {
  return value == 0 ? "is empty" : "holds " + std::to_string(value);
}

std::string shouldHold(int value) {
  return value == 0 ? "should be empty" : "should hold " + std::to_string(value);
}

/// The cell of the strip at `cell` in a run's end.
int cellAt(const WorldEnd& end, long long cell) {
  // Computed in `long long`, so that the distance between two far-apart cells doesn't overflow. A
  // cell outside the stored strip counts as empty.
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
  std::vector<Span> spans = {
      {testCase.finalFrom, testCase.finalFrom + static_cast<long long>(testCase.final.size())}};
  if (!end.cells.empty()) {
    spans.push_back({end.first, end.first + static_cast<long long>(end.cells.size())});
    // The span that starts further left goes first, so that the difference found first is also the
    // leftmost one.
    if (spans[1].first < spans[0].first) std::swap(spans[0], spans[1]);
  }
  long long done = std::numeric_limits<long long>::min();
  for (const auto& [from, to] : spans) {
    // Starting at `done` skips cells the first span has covered already. With spans [0, 3) and [2,
    // 6), the second pass looks at cells 3 to 5 only.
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

}  // namespace

std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed: return "passed";
    case Verdict::kWrong: return "wrong";
    case Verdict::kError: return "error";
    case Verdict::kLoop: return "loop";
    case Verdict::kLimit: return "limit";
    case Verdict::kCompile: return "compile";
    case Verdict::kProved: return "proved";
    case Verdict::kDisproved: return "disproved";
    case Verdict::kUnknown: return "unknown";
  }
  // Reached only by a value that none of the cases names. The switch has no default, so a compiler
  // can warn when a new verdict is left out.
  return "?";
}

// Settles runs that ended in an error first, since their strip, robot and grippers are not
// compared at all. Only a run without an error goes on to the comparison with the case's final
// state.
CaseResult judge(const TestCase& testCase, const WorldEnd& end) {
  CaseResult result;
  result.end = end;
  if (!end.error.empty()) {
    result.line = end.line;
    const ErrorKind* kind = errorKindOfText(end.error);
    // The expected error came: `detail` stays empty and the verdict keeps the value a new
    // `CaseResult` starts with, so this path depends on that default.
    if (kind != nullptr && testCase.error && kind->name == *testCase.error) return result;
    result.detail = errorLine(end);
    if (testCase.error) result.detail += " (the case expects " + *testCase.error + ")";
    // The limit is recognised by its text, and only when the text belongs to no known error kind.
    // A known kind counts as an error unless it is the endless loop, even if the case expects some
    // other error.
    result.verdict = kind == nullptr && end.error.starts_with(kLimitText) ? Verdict::kLimit
                     : kind != nullptr && kind->name == "endless-loop"    ? Verdict::kLoop
                                                                          : Verdict::kError;
    return result;
  }
  // Wrong until shown otherwise: each branch below only has to fill in `detail`, and the last one,
  // reached when nothing differs, turns the verdict into passed.
  result.verdict = Verdict::kWrong;
  if (testCase.error) {
    result.detail = "the run should stop with " + *testCase.error + ", but it ended";
    return result;
  }
  // The strip is always compared, but the robot and each gripper only when the case gives a value
  // for them.
  if (std::optional<std::string> cell = firstDifferentCell(testCase, end)) {
    result.detail = std::move(*cell);
  } else if (testCase.robot && *testCase.robot != end.robot) {
    result.detail = "the robot should stand on cell " + std::to_string(*testCase.robot) +
                    ", but stands on cell " + std::to_string(end.robot);
  } else if (testCase.left && *testCase.left != end.left) {
    result.detail = "the left gripper " + shouldHold(*testCase.left) + ", but " + holding(end.left);
  } else if (testCase.right && *testCase.right != end.right) {
    result.detail =
        "the right gripper " + shouldHold(*testCase.right) + ", but " + holding(end.right);
  } else {
    result.verdict = Verdict::kPassed;
  }
  return result;
}

// Frames a record as its length, a colon, the bytes and a space, so "abc" becomes "3:abc ".
// `nextRecord` relies on exactly this form.
void ResultWriter::record(const std::string& bytes) {
  pending_ += std::to_string(bytes.size()) + ':';
  pending_ += bytes;
  pending_ += ' ';
  if (pending_.size() >= (size_t{1} << 16)) {
    // After one failed write the sink isn't called again. The buffer is emptied all the same, so
    // it doesn't keep growing while the rest is dropped.
    failed_ = failed_ || !sink_(pending_);
    pending_.clear();
  }
}

// Must come before the other records, since `ResultReader::open` takes the first record as the
// head. The order of fields here has to match the order read there.
void ResultWriter::head(std::string_view file, const std::optional<std::string>& compileErrors,
                        size_t cases, bool proof) {
  Encoder out;
  out.text(file).number(compileErrors ? 1 : 0);
  if (compileErrors) out.text(*compileErrors);
  out.number(static_cast<long long>(cases)).number(proof ? 1 : 0);
  record(out.bytes_);
}

void ResultWriter::addProof(std::string_view bytes) { record(Encoder().text(bytes).bytes_); }

// `ResultReader::next` reads these fields back in the same order, so a change here needs the same
// change there. The cell count precedes the cells because the reader needs it to know how many
// follow.
void ResultWriter::add(const CaseResult& one) {
  Encoder out;
  out.number(static_cast<int>(one.verdict)).text(one.detail).number(one.line);
  out.number(one.end ? 1 : 0);
  if (one.end) {
    const WorldEnd& end = *one.end;
    out.text(end.error).number(end.line).number(end.first).number(end.robot);
    out.number(end.left).number(end.right).number(static_cast<long long>(end.cells.size()));
    for (const int cell : end.cells) out.number(cell);
  }
  record(out.bytes_);
}

// Has to be called after the last record, because up to 64 KiB may still wait in `pending_`. False
// means that some write failed, not necessarily the last one.
bool ResultWriter::finish() {
  if (!pending_.empty()) failed_ = failed_ || !sink_(pending_);
  pending_.clear();
  return !failed_;
}

namespace {

/// The next record of `spool`, or nothing when no whole one follows.
std::optional<std::string> nextRecord(Spool& spool) {
  size_t length = 0;
  int c = spool.get();
  if (c < '0' || c > '9') return std::nullopt;
  for (int digits = 0; c >= '0' && c <= '9'; c = spool.get()) {
    // Eighteen digits stay below 2^63, so the length can't overflow a 64-bit `size_t`.
    if (++digits > 18) return std::nullopt;
    length = length * 10 + static_cast<size_t>(c - '0');
  }
  std::string bytes;
  // Checked from left to right, since each step reads on in the spool: the colon, then the bytes,
  // then the closing space that shows the record is whole.
  if (c != ':' || !spool.read(length, bytes) || spool.get() != ' ') return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<ResultReader> ResultReader::open(Spool& spool) {
  spool.rewind();
  const std::optional<std::string> head = nextRecord(spool);
  if (!head) return std::nullopt;
  ResultReader reader(spool);
  Decoder in(*head);
  reader.file_ = in.text();
  if (in.number() != 0) reader.compileErrors_ = in.text();
  const long long count = in.number();
  reader.hasProof_ = in.number() != 0;
  // A negative count is refused here, before the cast below would turn it into a huge size.
  if (in.failed || !in.done() || count < 0) return std::nullopt;
  reader.size_ = static_cast<size_t>(count);
  return reader;
}

std::optional<CaseResult> ResultReader::next() {
  // Nothing is returned both after the last case and for a damaged record. `atEnd` tells the two
  // apart, because `read_` falls short of `size_` when a record couldn't be read.
  if (read_ == size_) return std::nullopt;
  // A program that doesn't compile has a head but no case records, so its results are made up
  // here, one for each case the head counts.
  if (compileErrors_) {
    ++read_;
    return CaseResult{Verdict::kCompile, "does not compile", 0, {}};
  }
  const std::optional<std::string> bytes = nextRecord(*spool_);
  if (!bytes) return std::nullopt;
  Decoder in(*bytes);
  CaseResult one;
  const long long verdict = in.number();
  // Checked before the cast, so that a damaged record can't yield a verdict outside the
  // enumeration.
  if (verdict < 0 || verdict > static_cast<int>(kLastVerdict)) return std::nullopt;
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
    // A count above the record's own length can't be genuine. Refusing it before `reserve` keeps a
    // damaged number from asking for an enormous amount of memory.
    if (cells < 0 || static_cast<unsigned long long>(cells) > bytes->size()) return std::nullopt;
    end.cells.reserve(static_cast<size_t>(cells));
    for (long long c = 0; c < cells && !in.failed; ++c) end.cells.push_back(in.integer());
    one.end = std::move(end);
  }
  if (in.failed || !in.done()) return std::nullopt;
  ++read_;
  return one;
}

std::optional<std::string> ResultReader::proof() {
  // The proof's record lies behind those of the cases, so it can be read only once all of them
  // have been, and only one time.
  if (!hasProof_ || proofRead_ || read_ != size_) return std::nullopt;
  const std::optional<std::string> bytes = nextRecord(*spool_);
  if (!bytes) return std::nullopt;
  Decoder in(*bytes);
  std::string proof = in.text();
  if (in.failed || !in.done()) return std::nullopt;
  proofRead_ = true;
  return proof;
}

bool ResultReader::atEnd() {
  // Asking takes a character from the spool if one is left, so this belongs after all other
  // reading. The counts are compared first, and nothing is read when they don't fit.
  return read_ == size_ && proofRead_ == hasProof_ && spool_->get() == EOF;
}

/// The case that expects what the model's run on `world` ended with.
TestCase caseOfRun(std::string name, std::vector<int> world, const WorldEnd& end) {
  TestCase made;
  made.name = std::move(name);
  made.world = std::move(world);
  // A run that stopped with an error yields a case with only its world and the error, as `judge`
  // looks at nothing else then.
  if (!end.error.empty()) {
    made.error = std::string(errorKindOfText(end.error)->name);
    return made;
  }
  // From cell 0 when no rock lies left of it, as a teacher would write it.
  made.finalFrom = std::min(end.first, 0);
  if (!end.cells.empty()) {
    // Fills the gap between cell 0 and the first rock with empty cells. A run with `first` 3 and
    // cells 1, 2 gives 0, 0, 0, 1, 2 from cell 0; with `first` -2 nothing is added.
    made.final.assign(static_cast<size_t>(end.first - made.finalFrom), 0);
    made.final.insert(made.final.end(), end.cells.begin(), end.cells.end());
  }
  made.robot = end.robot;
  made.left = end.left;
  made.right = end.right;
  return made;
}

bool checkProgramOnCases(const CompiledProgram& program, const CasesFile& cases,
                         unsigned long long maxCalls, const ByteSink& sink,
                         const std::function<std::string(const RobotCode&)>& prove) {
  ResultWriter out(sink);
  if (!program.code) {
    // The number of cases is written even though none is run, so that the reader can report each
    // of them as not compiled.
    out.head(program.file, program.reports, cases.size());
    return out.finish();
  }
  const RobotCode& code = *program.code;
  // The last argument announces whether a proof record will follow the cases, which `proof` and
  // `atEnd` go by.
  out.head(program.file, std::nullopt, cases.size(), static_cast<bool>(prove));
  CasesReader each = cases.read();
  while (const std::optional<TestCase> testCase = each.next()) {
    try {
      out.add(judge(*testCase, runWorld(code, testCase->world, maxCalls)));
    } catch (const std::bad_alloc&) {
      // Running out of memory costs only this case its verdict. It still gets a record, which
      // keeps the records in step with the count in the head, and the next case is tried.
      out.add(CaseResult{Verdict::kError, "not enough memory for the run", 0, {}});
    }
  }
  // Without memory for it, the proof is missing, and the report says that
  // the check stopped.
  if (prove) out.addProof(prove(code));
  return out.finish();
}

}  // namespace dodar
