// Each program's records read once for its verdicts, its proof and its
// points, and again, case by case, when the report comes to its cases.
#include "grading/spooled_results.h"

#include <utility>

namespace dodar {

// Takes over the spools but keeps only a reference to `files`, so the caller's list must outlive
// this object. Each program is settled first, so that its `verdicts` has exactly `cases` entries
// whether its result was taken or not; the points are added after that.
SpooledResults::SpooledResults(std::vector<std::unique_ptr<Spool>> spools,
                               const std::vector<std::string>& files, const CasesFile& casesFile,
                               bool proofs)
    : spools_(std::move(spools)), files_(files) {
  const size_t cases = casesFile.size();
  for (size_t i = 0; i < spools_.size(); ++i) {
    Program& program = programs_.emplace_back();
    std::optional<ResultReader> reader;
    if (spools_[i]) reader = ResultReader::open(*spools_[i]);
    // With `proofs` set, a program that has compile errors must come without a proof and any other
    // with one; a mismatch fails the whole result, as a wrong number of cases does.
    if (reader && reader->size() == cases &&
        reader->hasProof() == (proofs && !reader->compileErrors())) {
      program.compileErrors = reader->compileErrors();
      program.verdicts.reserve(cases);
      while (const std::optional<CaseResult> one = reader->next()) {
        program.verdicts.push_back(one->verdict);
      }
      bool whole = program.verdicts.size() == cases;
      if (whole && reader->hasProof()) {
        const std::optional<std::string> bytes = reader->proof();
        if (bytes) program.proof = decodeProof(*bytes);
        whole = program.proof.has_value();
      }
      if (whole && reader->atEnd()) continue;
    }
    // Reached by every result not taken whole. The null spool is what `forEachCase` later tests,
    // and the fields are set afresh because some may already be partly filled.
    spools_[i].reset();
    program.compileErrors.reset();
    program.verdicts.assign(cases, Verdict::kError);
    program.proof.reset();
    if (proofs) {
      program.proof = Proof{};
      program.proof->verdict = Verdict::kUnknown;
      program.proof->what = std::string(kStopped);
    }
  }
  // Every program's points, in one reading of the cases.
  CasesReader each = casesFile.read();
  for (size_t c = 0; c < cases; ++c) {
    const std::optional<TestCase> testCase = each.next();
    if (!testCase) break;
    for (Program& program : programs_) {
      // Indexing by `c` is in range because both ways through the loop above leave `cases`
      // verdicts.
      if (program.verdicts[c] == Verdict::kPassed) program.points += testCase->points;
    }
  }
}

void SpooledResults::forEachCase(size_t index,
                                 const std::function<void(const CaseResult&)>& each) const {
  // No records to read again: the same stopped result is handed on once for each verdict, so the
  // count of cases still agrees with `verdicts`.
  if (!spools_[index]) {
    const CaseResult stopped{Verdict::kError, std::string(kStopped), 0, std::nullopt};
    for (size_t i = 0; i < programs_[index].verdicts.size(); ++i) each(stopped);
    return;
  }
  std::optional<ResultReader> reader = ResultReader::open(*spools_[index]);
  while (reader) {
    std::optional<CaseResult> one = reader->next();
    if (!one) break;
    each(*one);
  }
}

}  // namespace dodar
