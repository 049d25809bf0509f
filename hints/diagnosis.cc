// The diagnosis of a source (see diagnosis.h). Its hints share one
// `HintSource`, so that what they find of the source, its declared states
// and the reports that the check of an edit compares, is found once for
// all of them.
#include "hints/diagnosis.h"

#include <utility>
#include <variant>

#include "checker/checker.h"
#include "frontend/parser.h"

namespace dodar {

Diagnosis diagnoseSource(const std::string& sourceName, std::string_view text, size_t hinted,
                         const std::function<void(Finding&&)>& found) {
  Diagnosis diagnosis;
  const HintSource hintSource(text);
  const auto hand = [&](ParseError&& report) {
    Finding finding{std::move(report), std::nullopt, {}};
    if (diagnosis.reports++ < hinted) {
      const Program* program = diagnosis.program ? &*diagnosis.program : nullptr;
      finding.hint = hintFor(HintContext{finding.report, hintSource, program});
      if (finding.hint) finding.shownHint = formatHint(*finding.hint, hintSource);
    }
    found(std::move(finding));
  };
  std::variant<Program, ParseError> parsed = parseProgram(sourceName, text);
  if (ParseError* error = std::get_if<ParseError>(&parsed)) {
    hand(std::move(*error));
    return diagnosis;
  }
  diagnosis.program = std::move(std::get<Program>(parsed));
  checkProgram(sourceName, *diagnosis.program, hand);
  return diagnosis;
}

}  // namespace dodar
