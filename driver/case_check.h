// Checking programs on the cases of a cases file: each case runs on its own,
// and its end is compared with what the case expects, giving one verdict a
// case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/robot_code.h"
#include "driver/cases_file.h"
#include "driver/platform.h"

namespace dodar {

enum class Verdict : uint8_t { kPassed, kWrong, kError, kLoop, kLimit, kCompile };

/// "passed", "wrong", "error", "loop", "limit" or "compile".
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

struct ProgramResult {
  std::string file;
  /// What dodar reports for a program that does not compile (or cannot be
  /// read); its cases are then all `kCompile`.
  std::optional<std::string> compileErrors;
  std::vector<CaseResult> cases;
};

/// The verdict of a run that ended as `end` on a case.
CaseResult judge(const TestCase& testCase, const WorldEnd& end);

/// Reads, checks and runs the program `file` on every case, each with at
/// most `maxCalls` calls. A file that is a symbolic link is not read unless
/// `followLinks`: a link handed in as a program would show the first word
/// of whatever file it points to in the reports.
ProgramResult checkProgramOnCases(const std::string& file, const std::vector<TestCase>& cases,
                                  unsigned long long maxCalls, Platform& platform,
                                  bool followLinks = false);

/// A result as bytes and back, to come from another process; nothing for
/// bytes that are not a whole result.
std::string encodeResult(const ProgramResult& result);
std::optional<ProgramResult> decodeResult(std::string_view bytes);

}  // namespace dodar
