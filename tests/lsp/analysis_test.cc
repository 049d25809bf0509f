// A document's diagnostics (the compiler's, at the word of their position)
// and its states, read from its tokens.
#include "lsp/analysis.h"

#include <gtest/gtest.h>

#include <string>

namespace dodar::lsp {
namespace {

// Spans are half-open byte offsets, so {6, 10} is the four bytes from 6 to 9. The result is a view
// into text and must not outlive it.
std::string_view textOf(std::string_view text, const Span& span) {
  return text.substr(span.start, span.end - span.start);
}

TEST(DiagnoseTest, TheCheckersErrorsAtTheirKeywords) {
  // The compiler counts the tab as eight columns, so the first call is at its column 9 but at byte
  // 14 of the text. The two bytes of "ê" come after the second call's keyword and must not move
  // that one.
  const std::string text = "state main {\n\tcall walk; call f\xC3\xAAte;\n}\n";
  size_t total = 0;
  const std::vector<Diagnostic> found = diagnose(text, 10, &total);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(total, 3u);
  EXPECT_EQ(found[0].message, "State 'main' contains no return statement, it is an infinite loop.");
  EXPECT_EQ(textOf(text, found[0].span), "state");
  EXPECT_EQ(found[1].message, "State 'walk' not declared.");
  // The errors come in text order: the state at byte 0, then the calls at 14 and 25. Searching for
  // "call f" skips the first call, which goes on with "w".
  EXPECT_EQ(found[1].span.start, text.find("call"));
  EXPECT_EQ(found[2].message, "State 'f\xC3\xAAte' not declared.");
  EXPECT_EQ(found[2].span.start, text.find("call f"));
  EXPECT_EQ(textOf(text, found[2].span), "call");
}

TEST(DiagnoseTest, TheParsersOneErrorWithEveryMessageLine) {
  // The semicolon is missing after move_right, but the parser notices only at the next word, so
  // the span is the "return" of the following line. It stops there, hence a single error.
  const std::string text = "state main {\n    call move_right\n    return true;\n}\n";
  const std::vector<Diagnostic> found = diagnose(text, 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "unexpected \"return\"\nexpecting ;\nin call statement");
  EXPECT_EQ(textOf(text, found[0].span), "return");
}

TEST(DiagnoseTest, AtTheEndOfTheTextTheRangeIsEmpty) {
  // The text ends inside the open block, so no word is left to mark: the span is {12, 12}, which
  // still is a valid place in the text.
  const std::string text = "state main {";
  const std::vector<Diagnostic> found = diagnose(text, 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].span.start, text.size());
  EXPECT_EQ(found[0].span.end, text.size());
}

// Each of these texts is nothing but a line break, so a hint one character wide would reach over
// it. Cut at the break, the range becomes {0, 0}.
TEST(DiagnoseTest, AHintsRangeStopsAtItsLinesBreak) {
  // The hint of the missing main is at line 1, column 1, a character wide.
  for (const std::string text : {"\r\n", "\r", "\n"}) {
    const std::vector<Diagnostic> found = diagnose(text, 10);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].hint.has_value());
    EXPECT_EQ(found[0].hint->span.start, 0u);
    EXPECT_EQ(found[0].hint->span.end, 0u) << testing::PrintToString(text);
  }
}

TEST(DiagnoseTest, AHintOnLineOneCountsFromAfterAByteOrderMark) {
  // The missing ";" goes right after "recall", the misspelt name is "mian".
  const std::string missing = "\xEF\xBB\xBFstate main { call recall }";
  std::vector<Diagnostic> found = diagnose(missing, 10);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(found[0].hint.has_value());
  EXPECT_EQ(found[0].hint->span.start, missing.find(" }"));
  const std::string misspelt = "\xEF\xBB\xBFstate mian { return true; }";
  found = diagnose(misspelt, 10);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(found[0].hint.has_value());
  EXPECT_EQ(textOf(misspelt, found[0].hint->span), "mian");
}

TEST(DiagnoseTest, TheHintOfNestedCommentsIsAtTheCloserThatEndedThem) {
  const std::string closed = "/* a\r\n/* b */\r\n*/ state main { return true; }";
  std::vector<Diagnostic> found = diagnose(closed, 10);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(found[0].hint.has_value());
  EXPECT_EQ(found[0].hint->span.start, closed.find("*/"));
  EXPECT_EQ(textOf(closed, found[0].hint->span), "*/");
  // A comment that holds a "/*" but is never closed has no "*/" to point
  // at (two bytes before the text's end fall between the "\r" and "\n" of a
  // line break, inside a character or on the "/*" itself): its hint is at
  // the "/*" that opened it.
  for (const std::string text : {"state main { return true; } /* a /* b\r\nx",
                                 "/* a /* b\xE2\x82\xAC", "/* a\r\n/*", "/* /* \xC2\x85\r\n\x04"}) {
    found = diagnose(text, 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "unexpected end of input\nexpecting \"*/\"");
    ASSERT_TRUE(found[0].hint.has_value()) << testing::PrintToString(text);
    EXPECT_EQ(found[0].hint->span.start, text.find("/*")) << testing::PrintToString(text);
    EXPECT_EQ(textOf(text, found[0].hint->span), "/*");
  }
}

TEST(DiagnoseTest, AtMostTheLimitButAllCounted) {
  // The limit cuts only the returned list. The total is counted past it, so a caller can tell how
  // many errors were left out.
  std::string text;
  for (int i = 0; i < 50; ++i) text += "state s" + std::to_string(i) + " { call x; }\n";
  size_t total = 0;
  EXPECT_EQ(diagnose(text, 7, &total).size(), 7u);
  EXPECT_EQ(total, 101u);  // two per state, and main missing
}

TEST(WordAtTest, ANameAnotherCharacterOrNothing) {
  // The bytes are "call" at 0 to 3, a space, "f" at 5, "ê" at 6 and 7, ";" at 8, the line feed at
  // 9 and "€" at 10 to 12. A line feed and the end of the text, at 13, give an empty span.
  const std::string text = "call f\xC3\xAA;\n\xE2\x82\xAC";
  EXPECT_EQ(textOf(text, wordAt(text, 0)), "call");
  EXPECT_EQ(textOf(text, wordAt(text, 5)), "f\xC3\xAA");
  EXPECT_EQ(textOf(text, wordAt(text, 8)), ";");
  EXPECT_EQ(textOf(text, wordAt(text, 9)), "");
  EXPECT_EQ(textOf(text, wordAt(text, 10)), "\xE2\x82\xAC");
  EXPECT_EQ(textOf(text, wordAt(text, text.size())), "");
  // A name the compiler's byte classes end inside a character takes the
  // whole character: 0xA9 of "é" is no letter byte.
  const std::string accent = "x\xC3\xA9y";
  // The compiler's name would end after 0xC3, at byte 2. The span goes on to 3, so that no range
  // cuts a character in two, and leaves out the "y".
  EXPECT_EQ(textOf(accent, wordAt(accent, 0)), "x\xC3\xA9");
}

TEST(NameUseTest, DeclarationsAndCallsOutsideComments) {
  const std::string text =
      "// state fake {}\nstate main { call walk; /* call fake; */ return true; }\n"
      "state walk {\n  then { call walk; } else { }\n return true;\n}\n";
  const std::vector<NameUse> uses = usesOf(text, "walk");
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_FALSE(uses[0].declaration);
  EXPECT_TRUE(uses[1].declaration);
  EXPECT_EQ(uses[1].extent.start, text.find("state walk"));
  EXPECT_EQ(uses[1].extent.end, text.size() - 1);
  EXPECT_TRUE(usesOf(text, "fake").empty());
  const std::vector<NameUse> states = declarations(text);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(textOf(text, states[0].span), "main");
  EXPECT_EQ(textOf(text, states[0].extent),
            "state main { call walk; /* call fake; */ return true; }");
  // At a name, or just after it.
  const size_t call = text.find("walk");
  EXPECT_EQ(nameUseAt(text, call + 2)->span.start, call);
  EXPECT_EQ(nameUseAt(text, call + 4)->span.start, call);
  EXPECT_FALSE(nameUseAt(text, text.find("return")).has_value());
}

TEST(NameUseTest, ADeclarationsExtentHoldsItsName) {
  // A name that is the word `state` is followed by another declaration's
  // name, as if it were that one's keyword.
  for (const std::string text : {"state state x { }", "state state state", "state a state b { }"}) {
    for (const NameUse& state : declarations(text)) {
      // A document symbol's range has to enclose the range of its name, so the extent may be wider
      // than the name on either side but never narrower.
      EXPECT_LE(state.extent.start, state.span.start) << text;
      EXPECT_GE(state.extent.end, state.span.end) << text;
    }
  }
}

TEST(ExpectedAtTest, WhatMayStandWhere) {
  // The text is left unfinished, with no semicolon after "wa" or "t", as it is while someone
  // types. The answer has to come from the tokens before the offset, since this text doesn't
  // parse.
  const std::string text = "state main {\n  call wa\n  return t\n  then { call x; } \n}\n";
  EXPECT_EQ(expectedAt(text, 0), Expecting::Declaration);
  EXPECT_EQ(expectedAt(text, text.find("main") + 2), Expecting::NewName);
  EXPECT_EQ(expectedAt(text, text.find("wa") + 2), Expecting::CalledName);
  // At the start of "call" the word itself is still to be chosen, so a statement is expected; two
  // bytes into "wa" it is a name to call.
  EXPECT_EQ(expectedAt(text, text.find("call wa")), Expecting::Statement);
  EXPECT_EQ(expectedAt(text, text.find(" t\n") + 2), Expecting::TruthValue);
  // This offset follows the closing brace of the then block, the one place here where an else may
  // come as well as another statement.
  EXPECT_EQ(expectedAt(text, text.find("} \n") + 2), Expecting::StatementOrElse);
  EXPECT_EQ(expectedAt(text, text.size()), Expecting::Declaration);
}

TEST(StateNameTest, RefusedNames) {
  // The result is the reason for refusing the name, so no value means the name can be used.
  EXPECT_FALSE(whyNotAStateName("walk_2").has_value());
  EXPECT_FALSE(whyNotAStateName("_x").has_value());
  EXPECT_TRUE(whyNotAStateName("").has_value());
  EXPECT_TRUE(whyNotAStateName("2walk").has_value());
  EXPECT_TRUE(whyNotAStateName("a-b").has_value());
  // Stricter than the compiler's reading of a call, where the same bytes pass as a name and are
  // reported as not declared.
  EXPECT_TRUE(whyNotAStateName("f\xC3\xAAte").has_value());
  EXPECT_TRUE(whyNotAStateName("move_left").has_value());
  EXPECT_TRUE(whyNotAStateName("FORWARD").has_value());
}

}  // namespace
}  // namespace dodar::lsp
