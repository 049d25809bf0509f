// The records of the lexical recognisers: what each one reports as found and
// as expected, in order, where a grammar context does not yet relabel them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/quote.h"
#include "base/source_pos.h"
#include "frontend/lexical_rules.h"

namespace dodar {
namespace {

using parsing::Input;
using parsing::State;
using K = MessageKind;

// Feeds short inputs to the lexical recognisers and compares the stop offset, the consumed flag,
// the position and the messages of the record they return. Each recogniser takes an input and a
// state, here the one from `start()`, and `entriesOf` flattens its record into `Expected` values.
// The comparison covers order and repeats, so a message lost, added or moved fails a test even if
// the accepted text is unchanged.
const std::string kName = "t.kog";

struct Expected {
  MessageKind kind;
  std::string text;
  friend bool operator==(const Expected&, const Expected&) = default;
};

// Lets GoogleTest print a mismatch readably; the kind appears as its enum number.
std::ostream& operator<<(std::ostream& out, const Expected& e) {
  return out << static_cast<int>(e.kind) << ":" << e.text;
}

// Goes through `toParseError`, so the entries have the order and wording that an error report
// works from, with repeated messages kept.
std::vector<Expected> entriesOf(const Record& record) {
  std::vector<Expected> entries;
  const ParseError error = record.toParseError();
  for (const Message& m : error.messages()) entries.push_back({m.kind, m.shown()});
  return entries;
}

State start() { return {0, SourcePos(kName)}; }

TEST(LexToken, FailureRecordsNameTheCharacterAndTheWord) {
  struct Case {
    const char* token;
    const char* input;
    std::vector<Expected> entries;
  };
  // A word is read to its end before it is compared. For `state` against `stat main`, the record
  // therefore names both the blank that ended the word and the whole word `stat`; against
  // `stateX{` it names the surplus `X` as well.
  const Case cases[] = {
      {"}",
       "%x",
       {{K::Expect, "}"}, {K::SysUnExpect, "\"%\""}, {K::Expect, ""}, {K::SysUnExpect, "\"%\""}}},
      {"}", "", {{K::Expect, "}"}, {K::SysUnExpect, ""}, {K::Expect, ""}, {K::SysUnExpect, ""}}},
      {"}",
       "foo;",
       {{K::Expect, "}"},
        {K::SysUnExpect, "\"f\""},
        {K::SysUnExpect, "\";\""},
        {K::UnExpect, "\"foo\""}}},
      {"state",
       "stat main",
       {{K::Expect, "\"state\""},
        {K::SysUnExpect, "\" \""},
        {K::SysUnExpect, "\" \""},
        {K::UnExpect, "\"stat\""}}},
      {"state",
       "sta",
       {{K::Expect, "\"state\""},
        {K::SysUnExpect, ""},
        {K::SysUnExpect, ""},
        {K::UnExpect, "\"sta\""}}},
      {"state",
       "stateX{",
       {{K::Expect, ""},
        {K::UnExpect, "\"X\""},
        {K::SysUnExpect, "\"{\""},
        {K::UnExpect, "\"stateX\""}}},
  };
  for (const Case& c : cases) {
    auto reply = lexical::lexToken(c.token, Input{c.input}, start());
    EXPECT_FALSE(reply.ok);
    // Even after reading a whole wrong word, the failure counts as not consumed and stays at the
    // start, which leaves a caller free to try another token there.
    EXPECT_FALSE(reply.consumed) << c.input;
    EXPECT_EQ(reply.record.pos(), start().pos);
    EXPECT_EQ(entriesOf(reply.record), c.entries) << c.token << " at " << c.input;
  }
}

TEST(LexToken, KeywordsMatchWholeWordsAndSwallowBlanks) {
  auto reply = lexical::lexToken("call", Input{"call /* c */ ;"}, start());
  ASSERT_TRUE(reply.ok);
  // `call` takes 4 characters, the blank 1, the comment 7 and the last blank 1, so the state stops
  // at 13, on the `;`.
  EXPECT_EQ(reply.state.offset, 13u);
  EXPECT_EQ(lexical::lexToken("call", Input{"call;"}, start()).state.offset, 4u);
  EXPECT_FALSE(lexical::lexToken("call", Input{"callfoo"}, start()).ok);
  EXPECT_FALSE(lexical::lexToken("state", Input{"State"}, start()).ok);
  // A symbol, unlike a keyword, may be followed directly by a letter.
  EXPECT_TRUE(lexical::lexToken("{", Input{"{x"}, start()).ok);
}

TEST(SkipBlanks, StopsWithTheRecordOfTheLastAttempt) {
  struct Case {
    const char* input;
    size_t stop;
    std::vector<Expected> entries;
  };
  const Case cases[] = {
      {" \t\v\f\r\n\xa0x",
       7,
       {{K::Expect, ""},
        {K::SysUnExpect, "\"x\""},
        {K::SysUnExpect, "\"x\""},
        {K::SysUnExpect, "\"x\""}}},
      {"// c\n/**/ /x",
       10,
       {{K::Expect, ""},
        {K::SysUnExpect, "\"/\""},
        {K::SysUnExpect, "\"x\""},
        {K::SysUnExpect, "\"x\""}}},
      {"/* x **/",
       8,
       {{K::Expect, ""}, {K::SysUnExpect, ""}, {K::SysUnExpect, ""}, {K::SysUnExpect, ""}}},
      {"//",
       2,
       {{K::Expect, ""}, {K::SysUnExpect, ""}, {K::SysUnExpect, ""}, {K::SysUnExpect, ""}}},
      {"\x85",
       0,
       {{K::Expect, ""},
        {K::SysUnExpect, "\"\\133\""},
        {K::SysUnExpect, "\"\\133\""},
        {K::SysUnExpect, "\"\\133\""}}},
  };
  for (const Case& c : cases) {
    auto reply = lexical::skipBlanks(Input{c.input}, start());
    ASSERT_TRUE(reply.ok) << c.input;
    EXPECT_EQ(reply.state.offset, c.stop) << c.input;
    // Success carries a record too, placed where the skipping stopped.
    EXPECT_EQ(reply.record.pos(), reply.state.pos);
    EXPECT_EQ(entriesOf(reply.record), c.entries) << c.input;
  }
}

TEST(SkipBlanks, UnclosedBlockCommentFailsAtTheEndOfInput) {
  for (const char* input : {"/*", "  /* a /* b", "/*/", "/* *"}) {
    auto reply = lexical::skipBlanks(Input{input}, start());
    EXPECT_FALSE(reply.ok);
    // Unlike a mismatched token, an open comment fails as consumed, with its position after the
    // whole input.
    EXPECT_TRUE(reply.consumed);
    EXPECT_EQ(reply.record.pos(), updatePosString(start().pos, input));
    EXPECT_EQ(
        entriesOf(reply.record),
        (std::vector<Expected>{{K::Expect, "\"*/\""}, {K::SysUnExpect, ""}, {K::SysUnExpect, ""}}));
  }
}

TEST(LexName, AcceptsLatinLettersAndFailsWithNameExpected) {
  auto name = lexical::lexName(Input{"_\xe9t\xb2 x"}, start());
  ASSERT_TRUE(name.ok);
  EXPECT_EQ(name.value, "_\xe9t\xb2");
  // The name is 4 bytes long; the fifth is the blank after it, skipped but left out of the value.
  EXPECT_EQ(name.state.offset, 5u);

  auto digit = lexical::lexName(Input{"1a"}, start());
  EXPECT_FALSE(digit.ok);
  EXPECT_EQ(entriesOf(digit.record),
            (std::vector<Expected>{{K::Expect, "name"}, {K::SysUnExpect, "\"1\""}}));
}

TEST(EndOfInput, NamesTheCharacterThatIsLeft) {
  EXPECT_TRUE(lexical::endOfInput(Input{""}, start()).ok);
  auto left = lexical::endOfInput(Input{"x"}, start());
  EXPECT_FALSE(left.ok);
  EXPECT_EQ(entriesOf(left.record),
            (std::vector<Expected>{{K::Expect, "end of input"}, {K::UnExpect, "\"x\""}}));
}

TEST(QuoteText, EscapesEveryKindOfCharacter) {
  // Bytes above 0x7f appear as decimal codes, 0xe9 as `\233`. `\&` goes in where the next
  // character would otherwise join the escape: before a digit, or between `\SO` and `H`, which
  // would read as `\SOH`. The split literals keep C++ from taking `1` or `A` as further hex
  // digits.
  const std::pair<std::string, std::string> cases[] = {
      {"{", "\"{\""},
      {"\n", "\"\\n\""},
      {"\t\a\b\v\f\r", "\"\\t\\a\\b\\v\\f\\r\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\xe9"
       "1",
       "\"\\233\\&1\""},
      {"\xe9x", "\"\\233x\""},
      {"\x7f", "\"\\DEL\""},
      {"\x0eH\x0e"
       "A",
       "\"\\SO\\&H\\SOA\""},
      {std::string("\0\x1f", 2), "\"\\NUL\\US\""},
      {"foo", "\"foo\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(quoteText(text), quoted);
}

}  // namespace
}  // namespace dodar
