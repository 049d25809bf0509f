// The results of a class's check as its workers handed them over, each a
// program's records (see case_check.h) in a spool of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grading/case_check.h"
#include "grading/case_report.h"
#include "grading/cases_file.h"
#include "grading/proof.h"
#include "grading/spool.h"

namespace dodar {

/// The results as the workers handed them over, read again case by case
/// when the report comes to them; only the verdicts are kept in memory. A
/// worker that crashed, or handed over less than a whole result, fails
/// every case of its program and no other.
class SpooledResults final : public ProgramResults {
 public:
  /// The results in `spools`, one a program of `files` in their order
  /// (null for a worker that handed over nothing), of a check on
  /// `casesFile`, with a proof after the cases when `proofs`.
  SpooledResults(std::vector<std::unique_ptr<Spool>> spools, const std::vector<std::string>& files,
                 const CasesFile& casesFile, bool proofs);

  size_t size() const override { return programs_.size(); }
  const std::string& file(size_t index) const override { return files_[index]; }
  const std::vector<Verdict>& verdicts(size_t index) const override {
    return programs_[index].verdicts;
  }
  const std::optional<std::string>& compileErrors(size_t index) const override {
    return programs_[index].compileErrors;
  }
  const std::optional<Proof>& proof(size_t index) const override { return programs_[index].proof; }
  Points points(size_t index) const override { return programs_[index].points; }

  void forEachCase(size_t index, const std::function<void(const CaseResult&)>& each) const override;

 private:
  static constexpr std::string_view kStopped = "the check of this program stopped unexpectedly";

  struct Program {
    std::optional<std::string> compileErrors;
    std::vector<Verdict> verdicts;
    std::optional<Proof> proof;
    Points points = 0;
  };
  std::vector<std::unique_ptr<Spool>> spools_;
  const std::vector<std::string>& files_;
  std::vector<Program> programs_;
};

}  // namespace dodar
