// Checking programs on the cases of a cases file: each case runs on its own,
// and its end is compared with what the case expects, giving one verdict a
// case.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/robot_code.h"
#include "grading/cases_file.h"
#include "grading/spool.h"
#include "platform/platform.h"

namespace dodar {

/// The verdicts of a case, and then those of a proof on every small world.
enum class Verdict : uint8_t {
  kPassed,
  kWrong,
  kError,
  kLoop,
  kLimit,
  kCompile,
  kProved,
  kDisproved,
  kUnknown
};
constexpr Verdict kLastVerdict = Verdict::kUnknown;

/// "passed", "wrong", "error", "loop", "limit", "compile", "proved",
/// "disproved" or "unknown".
std::string_view verdictName(Verdict verdict);

/// The call limit of a case when none is given: far more calls than a
/// program on a class's worlds makes, and a fraction of a second's run.
constexpr unsigned long long kDefaultMaxCalls = 100'000'000;

struct CaseResult {
  Verdict verdict = Verdict::kPassed;
  /// What went wrong, in one line; empty when the case passed.
  std::string detail;
  /// The program line of a run-time error, an endless loop or the call that
  /// met the limit; 0 for none.
  int line = 0;
  /// How the run ended, when it ran.
  std::optional<WorldEnd> end;
};

/// The verdict of a run that ended as `end` on a case.
CaseResult judge(const TestCase& testCase, const WorldEnd& end);

// A program's result travels from the worker that computed it to the report
// as records, each its length in decimal, ':', its bytes and a space. In a
// record a number is decimal and a text is its length, ':' and its bytes,
// each followed by a space. The first record, the head, holds the program's
// file, 1 and its compile report or 0, the number of cases, and 1 when a
// proof follows the cases or 0. A program that compiled has then a record a
// case: its verdict, detail and line, and 1 with the run's end (error,
// line, first, robot, left, right, the number of cells and each cell) or 0;
// then the proof, as one text.

/// Writes a result in that encoding, in pieces of some size.
class ResultWriter {
 public:
  explicit ResultWriter(const ByteSink& sink) : sink_(sink) {}

  /// The head; the cases of a program that compiled follow, and its proof
  /// after them when `proof`.
  void head(std::string_view file, const std::optional<std::string>& compileErrors, size_t cases,
            bool proof = false);
  void add(const CaseResult& result);
  /// The proof, as encodeProof writes it, after the last case.
  void addProof(std::string_view bytes);
  /// Hands over what is left; false when any piece could not be written.
  bool finish();

 private:
  void record(const std::string& bytes);

  const ByteSink& sink_;
  std::string pending_;
  bool failed_ = false;
};

/// A result read back, a case at a time.
class ResultReader {
 public:
  /// The result in `spool`, read from its start; nothing when it does not
  /// start with a whole head.
  static std::optional<ResultReader> open(Spool& spool);

  const std::string& file() const { return file_; }
  const std::optional<std::string>& compileErrors() const { return compileErrors_; }
  size_t size() const { return size_; }

  /// The next case's result (`kCompile` for each case of a program that did
  /// not compile); nothing after the last case or at bytes that are not a
  /// whole result.
  std::optional<CaseResult> next();

  /// Whether a proof follows the cases.
  bool hasProof() const { return hasProof_; }

  /// The proof's bytes, read after the last case; nothing when they are not
  /// a whole record.
  std::optional<std::string> proof();

  /// Whether every case (and the proof) has been read and the bytes end
  /// there.
  bool atEnd();

 private:
  explicit ResultReader(Spool& spool) : spool_(&spool) {}

  Spool* spool_;
  std::string file_;
  std::optional<std::string> compileErrors_;
  size_t size_ = 0;
  size_t read_ = 0;
  bool hasProof_ = false;
  bool proofRead_ = false;
};

/// The case named `name` that expects what a model's run on `world` ended
/// with: its final strip from cell 0 (or from its first rock, left of 0),
/// the robot and the grippers, or the kind of its run-time error. The run
/// must not have met the call limit.
TestCase caseOfRun(std::string name, std::vector<int> world, const WorldEnd& end);

/// A program handed in, as its compilation left it: its instructions when
/// it compiled, and otherwise what was reported on it (that it could not
/// be read, too).
struct CompiledProgram {
  std::string file;
  std::optional<RobotCode> code;
  std::string reports;
};

/// Runs `program` on every case, each with at most `maxCalls` calls,
/// writing its result through `sink`; false when the sink failed. A
/// program that did not compile fails every case, with its reports. With
/// `prove`, a program that compiled is proved after its cases, and `prove`
/// gives the proof's bytes.
bool checkProgramOnCases(const CompiledProgram& program, const CasesFile& cases,
                         unsigned long long maxCalls, const ByteSink& sink,
                         const std::function<std::string(const RobotCode&)>& prove = {});

}  // namespace dodar
