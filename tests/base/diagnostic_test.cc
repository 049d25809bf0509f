// The report format of `ParseError`: the worked examples and the rules for
// sorting, joining and dropping message texts.
#include "base/diagnostic.h"
#include "base/diagnostic_kind.h"

#include <gtest/gtest.h>

namespace dodar {
namespace {

// Checks the exact report text that `formatReport` makes of a `ParseError`, and how
// `runKindOfText` sorts run-time messages into kinds. Small helpers build messages of each kind
// and `errorWith` places them at a position; the value-parameterised test then compares the whole
// text, spaces and blank lines included. The cases thereby fix the usual layout: a header line,
// sections indented by four spaces, and an empty line at the end.
const std::string kSource = "prog.kog";

ParseError errorWith(int line, int column, std::vector<Message> messages) {
  return ParseError(SourcePos(kSource, line, column), std::move(messages));
}

// `SysUnExpect` and `UnExpect` texts both print after the word `unexpected`; they differ in
// weight, as a single `UnExpect` entry hides those of this kind.
Message sys(std::string text) { return {MessageKind::SysUnExpect, std::move(text)}; }
Message unexpect(std::string text) { return {MessageKind::UnExpect, std::move(text)}; }
Message expect(std::string text) { return {MessageKind::Expect, std::move(text)}; }
Message message(std::string text) { return {MessageKind::Message, std::move(text)}; }

struct ReportCase {
  std::string what;
  ParseError error;
  std::string report;
};

class FormatReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(FormatReportTest, RendersTheExactReport) {
  EXPECT_EQ(formatReport(GetParam().error), GetParam().report) << GetParam().what;
}

// In the third case the texts are added as declaration, "x", end of input, declaration; the report
// puts the unexpected text first, then the expectations once each, in the order they were first
// added.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, FormatReportTest,
    testing::Values(
        ReportCase{"missing main", errorWith(1, 1, {message("State 'main' not declared.")}),
                   "prog.kog:1:1: error:    \n    State 'main' not declared.\n\n"},
        ReportCase{"message with a line feed",
                   errorWith(5, 1,
                             {message("State 'walk' already declared,\nprevious declaration at " +
                                      showSourcePos(SourcePos(kSource, 2, 1)))}),
                   "prog.kog:5:1: error:    \n    State 'walk' already declared,\n"
                   "    previous declaration at \"prog.kog\" (line 2, column 1)\n\n"},
        ReportCase{"sorted and deduplicated",
                   errorWith(3, 7,
                             {expect("declaration"), sys("\"x\""), expect("end of input"),
                              expect("declaration")}),
                   "prog.kog:3:7: error:    \n    unexpected \"x\"\n"
                   "    expecting declaration or end of input\n\n"},
        ReportCase{"no messages", errorWith(2, 4, {}),
                   "prog.kog:2:4: error:    unknown parse error\n\n"}));

// Within a section the last two texts are joined by `or` and earlier ones by commas: a, empty, b,
// a, c gives `a, b or c`. The four spaces after `error:` are there even with no messages at all,
// but not when the only message is an empty expectation.
INSTANTIATE_TEST_SUITE_P(
    Rules, FormatReportTest,
    testing::Values(
        ReportCase{"an UnExpect entry hides every SysUnExpect entry",
                   errorWith(1, 1, {sys("\"a\""), unexpect("\"foo\""), unexpect("\"f\"")}),
                   "prog.kog:1:1: error:    \n    unexpected \"foo\" or \"f\"\n\n"},
        ReportCase{"only the first SysUnExpect entry counts",
                   errorWith(1, 1, {sys("\"a\""), sys("\"b\"")}),
                   "prog.kog:1:1: error:    \n    unexpected \"a\"\n\n"},
        ReportCase{"an empty SysUnExpect text is the end of input",
                   errorWith(1, 26, {sys(""), expect("statement"), expect("}")}),
                   "prog.kog:1:26: error:    \n    unexpected end of input\n"
                   "    expecting statement or }\n\n"},
        ReportCase{"empty and repeated expectations dropped, no comma before or",
                   errorWith(1, 1,
                             {expect("a"), expect(""), expect("b"), expect("a"), expect("c")}),
                   "prog.kog:1:1: error:    \n    expecting a, b or c\n\n"},
        ReportCase{"messages joined like the other sections",
                   errorWith(1, 1, {message("m1"), message("m2")}),
                   "prog.kog:1:1: error:    \n    m1 or m2\n\n"},
        ReportCase{"only an empty expectation leaves the header alone",
                   errorWith(1, 1, {expect("")}), "prog.kog:1:1: error:\n"},
        ReportCase{"kinds print in rank order whatever the order of adding",
                   errorWith(1, 19, {message("in call statement"), expect("name"), sys("\";\"")}),
                   "prog.kog:1:19: error:    \n    unexpected \";\"\n    expecting name\n"
                   "    in call statement\n\n"}));

// The quotes inside the name are not escaped, and none are put around it, whereas `showSourcePos`
// encloses a name in quotes.
TEST(FormatReportTest, WritesTheSourceNameUnchanged) {
  const std::string name = "my \"odd\" dir/p.kog";
  EXPECT_EQ(formatReport(ParseError(SourcePos(name, 12, 345), message("x"))),
            "my \"odd\" dir/p.kog:12:345: error:    \n    x\n\n");
}

// The whole text has to match: dropping the final full stop or the call count gives no kind. The
// count itself is free, with `call` for 1 and `calls` for 100000000. The then/else text is an
// error of the checker, so it has no run-time kind.
TEST(RunKindTest, KnowsEachRunTimeErrorByItsMessageAndNothingElse) {
  const struct {
    std::string_view text;
    std::optional<DiagnosticKind> kind;
  } cases[] = {
      {"Robot is caught in an endless loop.", DiagnosticKind::EndlessLoop},
      {"Recursion is not possible", DiagnosticKind::Recursion},
      {"The run was stopped after 1 call, the most it may make.", DiagnosticKind::CallLimit},
      {"The run was stopped after 100000000 calls, the most it may make.",
       DiagnosticKind::CallLimit},
      {"The run was stopped after , the most it may make.", std::nullopt},
      {"Robot is caught in an endless loop", std::nullopt},
      {"There is no call result for then/else statement.", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& one : cases) EXPECT_EQ(runKindOfText(one.text), one.kind) << one.text;
}

}  // namespace
}  // namespace dodar
