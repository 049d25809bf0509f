// Every syntax error names its position, what was found and what was
// expected, exactly as the reports below.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "base/diagnostic.h"
#include "frontend/parser.h"

namespace dodar {
namespace {

// One source text and the whole report it must give. Both are C strings, so a source ends at its
// first NUL byte; texts that contain one cannot stand in the table and have a test of their own
// below.
struct ErrorCase {
  const char* source;
  const char* report;
};

// Parses the text under a fixed source name, the prog.kog that opens the expected reports, and
// returns the formatted error. The result is a string of its own, so a caller may pass a temporary
// as the source.
std::string reportFor(std::string_view source) {
  static const std::string kName = "prog.kog";
  auto result = parseProgram(kName, source);
  // A text that parses gives a word that equals none of the expected reports, so an error that is
  // no longer found shows up as a plain mismatch.
  if (!std::holds_alternative<ParseError>(result)) return "(parsed)";
  return formatReport(std::get<ParseError>(result));
}

const ErrorCase kSyntaxErrors[] = {
    {"foo",
     "prog.kog:1:1: error:    \n    unexpected \"foo\" or \"f\"\n    expecting declaration or end of input\n\n"},
    {"{",
     "prog.kog:1:1: error:    \n    unexpected \"{\"\n    expecting declaration or end of input\n\n"},
    {"state main {} x",
     "prog.kog:1:15: error:    \n    unexpected \"x\"\n    expecting declaration or end of input\n\n"},
    {"state { }",
     "prog.kog:1:7: error:    \n    unexpected \"{\"\n    expecting name\n    in declaration\n\n"},
    {"state",
     "prog.kog:1:6: error:    \n    unexpected end of input\n    expecting name\n    in declaration\n\n"},
    {"state main return true; }",
     "prog.kog:1:12: error:    \n    unexpected \"return\"\n    expecting {\n\n"},
    {"state main { foo; }",
     "prog.kog:1:14: error:    \n    unexpected \"foo\"\n    expecting statement or }\n\n"},
    {"state main { call a;\n  retrun true; }",
     "prog.kog:2:3: error:    \n    unexpected \"retrun\"\n    expecting statement or }\n\n"},
    {"state main { % }",
     "prog.kog:1:14: error:    \n    unexpected \"%\"\n    expecting statement or }\n\n"},
    {"state main { return true;",
     "prog.kog:1:26: error:    \n    unexpected end of input\n    expecting statement or }\n\n"},
    {"state main { return; }",
     "prog.kog:1:20: error:    \n    unexpected \";\"\n    expecting boolean (true or false)\n\n"},
    {"state main { return maybe; }",
     "prog.kog:1:21: error:    \n    unexpected \"maybe\"\n    expecting boolean (true or false)\n\n"},
    {"state main { return true }",
     "prog.kog:1:26: error:    \n    unexpected \"}\"\n    expecting ;\n    in return statement\n\n"},
    {"state main { call ; }",
     "prog.kog:1:19: error:    \n    unexpected \";\"\n    expecting name\n    in call statement\n\n"},
    {"state main { call 1; }",
     "prog.kog:1:19: error:    \n    unexpected \"1\"\n    expecting name\n    in call statement\n\n"},
    {"state main { call a b; }",
     "prog.kog:1:21: error:    \n    unexpected \"b\"\n    expecting ;\n    in call statement\n\n"},
    {"state main { then call a; }",
     "prog.kog:1:19: error:    \n    unexpected \"call\"\n    expecting {\n\n"},
    {"state main { then { call a; } else }",
     "prog.kog:1:36: error:    \n    unexpected \"}\"\n    expecting {\n\n"},
    {"state main { returntrue; }",
     "prog.kog:1:14: error:    \n    unexpected \"t\" or \"returntrue\"\n    expecting statement or }\n\n"},
    {"state main { call a; } /*",
     "prog.kog:1:26: error:    \n    unexpected end of input\n    expecting \"*/\"\n\n"},
    // Further edges.
    {"state main { return true; } state",
     "prog.kog:1:34: error:    \n    unexpected end of input\n    expecting name\n    in declaration\n\n"},
    {"stateX main { }",
     "prog.kog:1:1: error:    \n    unexpected \"X\", \"stateX\" or \"s\"\n    expecting declaration or end of input\n\n"},
    {"/* a /* b */ c */",
     "prog.kog:1:14: error:    \n    unexpected \"c\"\n    expecting declaration or end of input\n\n"},
    {"/x",
     "prog.kog:1:1: error:    \n    unexpected \"/\"\n    expecting declaration or end of input\n\n"},
    {"/*/", "prog.kog:1:4: error:    \n    unexpected end of input\n    expecting \"*/\"\n\n"},
    {"\x85",
     "prog.kog:1:1: error:    \n    unexpected \"\\133\"\n    expecting declaration or end of input\n\n"},
    {"state main { then { } } x",
     "prog.kog:1:25: error:    \n    unexpected \"x\"\n    expecting declaration or end of input\n\n"},
    {"state main { then { } foo }",
     "prog.kog:1:23: error:    \n    unexpected \"foo\"\n    expecting statement or }\n\n"},
    {"state main { then { then { call a; } else { return x",
     "prog.kog:1:52: error:    \n    unexpected \"x\"\n    expecting boolean (true or false)\n\n"},
    {"state main { then { then { call a; } else { call b; }",
     "prog.kog:1:54: error:    \n    unexpected end of input\n    expecting statement or }\n\n"},
    {"state main {\tcall\t\xe9"
     "1x",
     "prog.kog:1:28: error:    \n    unexpected end of input\n    expecting ;\n    in call statement\n\n"},
    {"state m { call a; }\n\tstate\t{",
     "prog.kog:2:17: error:    \n    unexpected \"{\"\n    expecting name\n    in declaration\n\n"},
};

TEST(ParseErrors, EveryReportIsExact) {
  for (const ErrorCase& c : kSyntaxErrors) {
    // The std::string on the left makes this a comparison of contents, not of pointers. A failed
    // entry is printed with its source and the rest still run.
    EXPECT_EQ(reportFor(c.source), c.report) << "source: " << c.source;
  }
}

// A NUL neither ends the text nor counts as a blank: it is reported where it stands, by the name
// \NUL, and takes one column.
TEST(ParseErrors, NulByteInsideSourceIsAnOrdinaryCharacter) {
  // The length is given because the constructor would otherwise stop at the NUL. Ten is 5 for
  // state, 1 for the NUL and 4 for main, which puts the NUL at column 6.
  EXPECT_EQ(
      reportFor(std::string("state\0main", 10)),
      "prog.kog:1:6: error:    \n    unexpected \"\\NUL\"\n    expecting name\n    in declaration\n\n");
  // Sixteen counts the 13 characters up to the blank after the brace, the NUL at column 14, a
  // blank and the closing brace. A length too short would cut the text, and one too long would
  // read past the literal.
  const std::string source("state main { \0 }", 16);
  EXPECT_EQ(
      reportFor(source),
      "prog.kog:1:14: error:    \n    unexpected \"\\NUL\"\n    expecting statement or }\n\n");
}

}  // namespace
}  // namespace dodar
