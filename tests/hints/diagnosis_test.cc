// The diagnosis of a source, which the command line, the engine and the
// language server share: every report once, in the order dodar prints
// them, the first `hinted` of them with their hints as --hints shows them,
// the count of all of them, and the program when the source parsed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "hints/diagnosis.h"
#include "hints/hints.h"

namespace dodar {
namespace {

const std::string kName = "diagnosis.kog";

// Three reports, on lines 2, 3 and 4, and each has a hint.
const std::string kThreeReports =
    "state main {\n"
    "  call move_rigth;\n"
    "  call pick_up;\n"
    "  call x;\n"
    "  return true;\n"
    "}\n";

TEST(Diagnosis, HandsEveryReportInOrderAndHintsTheFirstOnesAsked) {
  struct Case {
    std::string_view name;
    std::string source;
    size_t hinted;
    std::vector<int> lines;   // of the reports, as handed on
    std::vector<bool> hints;  // whether each came with its hint
    bool parsed;
  };
  const std::vector<Case> cases = {
      {"every report hinted", kThreeReports, kHintEveryReport, {2, 3, 4}, {true, true, true}, true},
      {"the first two hinted", kThreeReports, 2, {2, 3, 4}, {true, true, false}, true},
      {"none hinted", kThreeReports, 0, {2, 3, 4}, {false, false, false}, true},
      {"a syntax error", "state main {\n  call ;\n}\n", kHintEveryReport, {2}, {true}, false},
      {"an accepted program", "state main { return true; }\n", kHintEveryReport, {}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> lines;
    std::vector<bool> hints;
    const HintSource source(c.source);
    const Diagnosis diagnosis = diagnoseSource(kName, c.source, c.hinted, [&](Finding&& finding) {
      lines.push_back(finding.report.position().line());
      hints.push_back(finding.hint.has_value());
      EXPECT_EQ(finding.shownHint, finding.hint ? formatHint(*finding.hint, source) : "");
    });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(hints, c.hints);
    EXPECT_EQ(diagnosis.reports, c.lines.size());
    EXPECT_EQ(diagnosis.program.has_value(), c.parsed);
    EXPECT_EQ(diagnosis.accepted(), c.parsed && c.lines.empty());
  }
}

}  // namespace
}  // namespace dodar
