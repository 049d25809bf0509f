// The check of the edits that hints offer (see edit_check.h): the reports
// of the source and of the edited source, each at its offset, compared.
#include "hints/edit_check.h"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "checker/checker.h"
#include "frontend/parser.h"
#include "hints/hint_making.h"
#include "hints/hint_source.h"

namespace dodar::hinting {

namespace {

/// The offset of each report of `text`, with the report: its syntax
/// error, or the checker's reports when it parses.
std::vector<std::pair<size_t, ParseError>> reportsOf(std::string_view text) {
  // Static because the reports given back outlive this call, and their positions name the source
  // they come from.
  static const std::string kName = "edited.kog";
  std::vector<size_t> starts{text.starts_with("\xEF\xBB\xBF") ? size_t{3} : size_t{0}};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  std::vector<std::pair<size_t, ParseError>> reports;
  const auto add = [&](const ParseError& error) {
    // Kept within the known lines: a line below 1 counts as the first, and one past the end as the
    // last.
    const size_t line = static_cast<size_t>(std::max(1, error.position().line()));
    const size_t start = starts[std::min(line, starts.size()) - 1];
    const size_t offset = start + offsetOf(text.substr(start), error.position().column());
    reports.emplace_back(offset, error);
  };
  const std::variant<Program, ParseError> parsed = parseProgram(kName, text);
  if (const ParseError* error = std::get_if<ParseError>(&parsed)) {
    add(*error);
  } else {
    checkProgram(kName, std::get<Program>(parsed), [&](ParseError&& error) { add(error); });
  }
  return reports;
}

// Looks at the offset alone, so that `equal_range` finds all the reports at one place;
// `sameReport` then tells them apart.
bool byOffset(const std::pair<size_t, ParseError>& a, const std::pair<size_t, ParseError>& b) {
  return a.first < b.first;
}

}  // namespace

// Needs `hint.replacement` to be set, as it is read without a test. The counts and the source's
// reports are kept in the shared facts, so all hints of one source draw on one budget.
EditCheck editMends(const HintContext& context, const Hint& hint) {
  HintSource::Facts& facts = context.source.facts();
  const std::string_view text = context.source.text();
  const size_t budget = kCheckedEditBytes;
  if (facts.editsChecked >= kCheckedEdits) return EditCheck::kNotTried;
  // The source's reports and one edited source must fit, or none is tried.
  if (!facts.reportsKnown && context.program != nullptr && 2 * text.size() > budget) {
    return EditCheck::kNotTried;
  }
  if (!facts.reportsKnown) {
    facts.reportsKnown = true;
    if (context.program != nullptr) {
      facts.bytesChecked += text.size();
      facts.reports = reportsOf(text);
    } else {
      // A source that does not parse has one report, the one at hand, so it need not be parsed
      // again or counted in the budget.
      facts.reports.emplace_back(placeOf(context), context.error);
    }
    // `equal_range` below needs the reports in the order of `byOffset`.
    std::stable_sort(facts.reports.begin(), facts.reports.end(), byOffset);
  }
  if (facts.bytesChecked + text.size() > budget) return EditCheck::kNotTried;
  ++facts.editsChecked;
  facts.bytesChecked += text.size();

  const size_t at = sourceOffset(context.source, hint.line, hint.column);
  // Cut off at the end of the text, so that a width reaching past it replaces only what is there.
  const size_t width =
      std::min(static_cast<size_t>(hint.width), text.size() - std::min(at, text.size()));
  const std::string& replacement = *hint.replacement;
  std::string edited(text.substr(0, at));
  edited += replacement;
  edited += text.substr(std::min(at + width, text.size()));
  const size_t place = placeOf(context);
  // Reports past this point do not count against the edit: mending a syntax error may let the
  // check go on and find mistakes further down.
  const size_t last = std::max(place, at + width);
  for (const auto& edit : reportsOf(edited)) {
    // With `at` 10, a width of 4 and a replacement of 6 bytes, offset 5 stays 5, 13 becomes 10,
    // and 20 becomes 20 - 6 + 4 = 18.
    const size_t offset = edit.first;
    const ParseError& report = edit.second;
    // Back to the source's offsets: within the replacement, its start.
    const size_t original = offset < at ? offset
                            : offset >= at + replacement.size()
                                ? offset - replacement.size() + width
                                : at;
    if (original == place && report.sameReport(context.error)) return EditCheck::kFails;
    if (original > last) continue;
    const auto [from, to] = std::equal_range(facts.reports.begin(), facts.reports.end(),
                                             std::make_pair(original, report), byOffset);
    // A report that the source already had at this place is no fault of the edit; one that it did
    // not have there is new.
    if (std::none_of(from, to,
                     [&](const auto& known) { return known.second.sameReport(report); })) {
      return EditCheck::kFails;
    }
  }
  return EditCheck::kMends;
}

}  // namespace dodar::hinting
