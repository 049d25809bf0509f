// The report of a check of programs on cases: a table per program and a
// summary a grade sheet takes, or JSON, or JUnit XML for CI systems and
// autograders.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "grading/case_check.h"
#include "grading/cases_file.h"
#include "grading/proof.h"

namespace dodar {

enum class ReportFormat { kText, kJson, kJunit, kGradescope, kPrairieLearn };

/// What was checked, for the report.
struct CheckedCases {
  std::string casesFile;
  const CasesFile& cases;
  unsigned long long maxCalls;
  /// The proof the cases file asks for, and its model's path from here.
  std::optional<ProofSettings> proof;
  std::optional<std::string> model;
  /// The dodar that runs the replay commands shown (its name as invoked),
  /// and the playground page that replays their traces.
  std::string dodar = "dodar";
  std::string playground = "zevarev-playground.html";
  /// The exercise of the pack that the cases file is, when it is one.
  std::optional<std::string> exercise;
};

/// The results of the programs checked, in command-line order, each read
/// case by case only when the report comes to it: a class checked on a
/// million cases would not fit in memory as results of every program.
class ProgramResults {
 public:
  virtual ~ProgramResults() = default;
  virtual size_t size() const = 0;
  /// The file and verdicts of program `index`, which totals and summaries
  /// need of every program.
  virtual const std::string& file(size_t index) const = 0;
  virtual const std::vector<Verdict>& verdicts(size_t index) const = 0;
  /// What dodar reports for it when it does not compile (or cannot be read).
  virtual const std::optional<std::string>& compileErrors(size_t index) const = 0;
  /// Its proof, when the cases file asks for one and it compiled.
  virtual const std::optional<Proof>& proof(size_t index) const = 0;
  /// The points of the cases it passed.
  virtual Points points(size_t index) const = 0;
  /// Calls `each` with the result of every case of program `index`, from
  /// the first.
  virtual void forEachCase(size_t index,
                           const std::function<void(const CaseResult&)>& each) const = 0;
};

/// The name of a proof's row: "every world of 1 to N cells".
std::string proofName(const ProofSettings& settings);

/// What a proof found, in one line.
std::string proofDetail(const CheckedCases& checked, const Proof& proof);

/// The lines under a proof that failed: its world, both ends and the
/// command that replays it, each after `indent`.
std::string proofLines(const CheckedCases& checked, const Proof& proof, const std::string& program,
                       std::string_view indent);

void writeReport(ReportFormat format, const CheckedCases& checked, const ProgramResults& programs,
                 std::ostream& out);

}  // namespace dodar
