// The conversions between byte offsets, the compiler's columns (a tab to
// the next stop of 8, a byte a column) and the protocol's UTF-16 positions.
#include "lsp/positions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dodar::lsp {
namespace {

TEST(LineIndexTest, CountsUtf16CodeUnitsAndATabAsOne) {
  // "é" is two bytes and one unit, "€" three bytes and one unit, "𝄞" four
  // bytes and two units.
  const std::string text = "\tcall é€𝄞x;\nnext";
  const LineIndex lines(text);
  EXPECT_EQ(lines.positionOf(0), (Position{0, 0}));
  EXPECT_EQ(lines.positionOf(1), (Position{0, 1}));
  const size_t e = text.find("é");
  EXPECT_EQ(lines.positionOf(e), (Position{0, 6}));
  EXPECT_EQ(lines.positionOf(e + 2), (Position{0, 7}));   // €
  EXPECT_EQ(lines.positionOf(e + 5), (Position{0, 8}));   // 𝄞
  EXPECT_EQ(lines.positionOf(e + 9), (Position{0, 10}));  // x
  EXPECT_EQ(lines.positionOf(text.find("next")), (Position{1, 0}));
  EXPECT_EQ(lines.positionOf(text.size()), (Position{1, 4}));
  // Inside a character's bytes: its start.
  EXPECT_EQ(lines.positionOf(e + 1), (Position{0, 6}));
}

TEST(LineIndexTest, OffsetOfIsTheInverse) {
  const std::string text = "\tcall é€𝄞x;\r\nnext\rlast\n";
  const LineIndex lines(text);
  for (size_t offset = 0; offset <= text.size(); ++offset) {
    const unsigned char byte = offset < text.size() ? text[offset] : 0;
    if ((byte & 0xC0) == 0x80) continue;
    if (offset > 0 && text[offset - 1] == '\r' && byte == '\n') continue;  // inside "\r\n"
    EXPECT_EQ(lines.offsetOf(lines.positionOf(offset)), offset) << offset;
  }
}

TEST(LineIndexTest, LineBreaksAreLineFeedCarriageReturnOrBoth) {
  const std::string text = "a\r\nb\rc\nd";
  const LineIndex lines(text);
  EXPECT_EQ(lines.lines(), 4u);
  EXPECT_EQ(lines.offsetOf({1, 0}), 3u);
  EXPECT_EQ(lines.offsetOf({2, 0}), 5u);
  EXPECT_EQ(lines.offsetOf({3, 0}), 7u);
  // Past a line's end: its end, before the break.
  EXPECT_EQ(lines.offsetOf({0, 99}), 1u);
  EXPECT_EQ(lines.offsetOf({1, 99}), 4u);
  // Past the last line: the text's end; before the first: its start.
  EXPECT_EQ(lines.offsetOf({9, 0}), text.size());
  EXPECT_EQ(lines.offsetOf({-1, 5}), 0u);
}

TEST(LineIndexTest, EveryLineBreakAndCharacterRoundTrips) {
  // Each text with where its lines start and the protocol's position of its
  // end. "\r" as the last byte ends a line as it does inside the text.
  const struct {
    std::string_view text;
    std::vector<size_t> starts;
    Position end;
  } texts[] = {
      {"x\r", {0, 2}, {1, 0}},
      {"main\r", {0, 5}, {1, 0}},
      {"//\r", {0, 3}, {1, 0}},
      {"\r", {0, 1}, {1, 0}},
      {"\r\n", {0, 2}, {1, 0}},
      {"\n\r", {0, 1, 2}, {2, 0}},
      {"a\rb", {0, 2}, {1, 1}},
      {"a\r\rb\r", {0, 2, 3, 5}, {3, 0}},
      {"a\r\n\rb\r\n", {0, 3, 4, 7}, {3, 0}},
      {"\tx\r\t", {0, 3}, {1, 1}},
      {"\xC3\xA9\r\xE2\x82\xAC", {0, 3}, {1, 1}},
      {"\xF0\x9D\x84\x9E\r\n\xF0\x9D\x84\x9E", {0, 6}, {1, 2}},
      {"\t\xC3\xA9\r", {0, 4}, {1, 0}},
      // Bytes that continue no character, at a line's start, are one.
      {"\x80\x80x\n\xBFy", {0, 4}, {1, 2}},
  };
  for (const auto& [text, starts, end] : texts) {
    const LineIndex lines(text);
    ASSERT_EQ(lines.lines(), starts.size()) << testing::PrintToString(text);
    for (size_t line = 0; line < starts.size(); ++line) {
      EXPECT_EQ(lines.offsetOf({static_cast<int64_t>(line), 0}), starts[line])
          << testing::PrintToString(text) << " line " << line;
    }
    EXPECT_EQ(lines.positionOf(text.size()), end) << testing::PrintToString(text);
    // Every place a character starts at, but the "\n" of a "\r\n", is the
    // offset of its own position.
    for (size_t offset = 0; offset <= text.size(); ++offset) {
      const unsigned char byte = offset < text.size() ? text[offset] : 0;
      if ((byte & 0xC0) == 0x80) continue;
      if (offset > 0 && text[offset - 1] == '\r' && byte == '\n') continue;
      EXPECT_EQ(lines.offsetOf(lines.positionOf(offset)), offset)
          << testing::PrintToString(text) << " offset " << offset;
    }
  }
}

TEST(LineIndexTest, BetweenTheUnitsOfASurrogatePairIsTheCharactersStart) {
  const std::string text = "a𝄞b";
  const LineIndex lines(text);
  EXPECT_EQ(lines.offsetOf({0, 1}), 1u);
  EXPECT_EQ(lines.offsetOf({0, 2}), 1u);
  EXPECT_EQ(lines.offsetOf({0, 3}), 5u);
}

TEST(CompilerLinesTest, ATabMovesToTheNextStopOfEight) {
  const std::string text = "x\ta\t\tb\n  \tc";
  const CompilerLines lines(text);
  EXPECT_EQ(lines.offsetOf(1, 1), 0u);
  EXPECT_EQ(lines.offsetOf(1, 2), 1u);   // the tab
  EXPECT_EQ(lines.offsetOf(1, 9), 2u);   // a
  EXPECT_EQ(lines.offsetOf(1, 10), 3u);  // the first tab after a
  EXPECT_EQ(lines.offsetOf(1, 17), 4u);  // the second
  EXPECT_EQ(lines.offsetOf(1, 25), 5u);  // b
  EXPECT_EQ(lines.offsetOf(2, 9), text.find('c'));
  // Inside a tab's width: the tab.
  EXPECT_EQ(lines.offsetOf(1, 5), 1u);
  // Past the line's end: its end; past the last line: the text's end.
  EXPECT_EQ(lines.offsetOf(1, 99), 6u);
  EXPECT_EQ(lines.offsetOf(7, 1), text.size());
}

TEST(CompilerLinesTest, EveryByteOfACharacterIsAColumn) {
  const std::string text = "fête x";
  const CompilerLines lines(text);
  EXPECT_EQ(lines.offsetOf(1, 7), text.find('x'));
  // And so to the protocol: the x is the sixth character.
  EXPECT_EQ(LineIndex(text).positionOf(lines.offsetOf(1, 7)), (Position{0, 5}));
}

TEST(CompilerLinesTest, LineOneStartsAfterAByteOrderMark) {
  const std::string text = "\xEF\xBB\xBFstate x";
  const CompilerLines lines(text);
  EXPECT_EQ(lines.offsetOf(1, 1), 3u);
  EXPECT_EQ(lines.offsetOf(1, 7), 9u);
  // The mark is one UTF-16 unit for the protocol.
  EXPECT_EQ(LineIndex(text).positionOf(9), (Position{0, 7}));
}

TEST(CompilerLinesTest, ACarriageReturnIsAColumnOfItsLine) {
  const std::string text = "a\r\nb";
  const CompilerLines lines(text);
  EXPECT_EQ(lines.offsetOf(1, 2), 1u);
  EXPECT_EQ(lines.offsetOf(2, 1), 3u);
}

}  // namespace
}  // namespace dodar::lsp
