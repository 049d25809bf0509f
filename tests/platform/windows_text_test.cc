// The Windows layer's text conversions, checked on every host: the command
// line a child splits back into its arguments, UTF-8 and UTF-16, and the
// line terminators of text mode. (The same command lines are checked against
// the system's own splitting under Wine, in tests/windows.)
#include "platform/windows_text.h"

#include <gtest/gtest.h>

namespace dodar {
namespace {

TEST(WindowsCommandLineTest, QuotesOnlyWhereTheSplittingRulesNeedIt) {
  struct Case {
    std::string argument;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"back\\slash", "back\\slash"},  // no quote: backslashes are literal
      {"trailing\\", "trailing\\"},
      {"trailing space\\", "\"trailing space\\\\\""},  // doubled before the closing quote
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\\\"", "\"\\\\\\\"\""},      // 1 backslash + quote: 3 backslashes + quote
      {"a\\\\b c", "\"a\\\\b c\""},  // not before a quote: unchanged
      {"-o", "-o"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(windowsCommandLine({"gcc", c.argument}), "gcc " + c.written);
  }
}

TEST(WindowsCommandLineTest, ProgramNameIsQuotedButNeverEscaped) {
  EXPECT_EQ(windowsCommandLine({"gcc"}), "gcc");
  EXPECT_EQ(windowsCommandLine({"C:\\my tools\\gcc", "a"}), "\"C:\\my tools\\gcc\" a");
  EXPECT_EQ(windowsCommandLine({"say\"gcc"}), std::nullopt);
  EXPECT_EQ(windowsCommandLine({}), std::nullopt);
}

TEST(Utf16Test, TextSurvivesTheRoundTrip) {
  const std::vector<std::string> texts = {
      "",
      "plain",
      "sm\xC3\xB8rrebr\xC3\xB8"
      "d",
      "\xE2\x82\xAC 5",
      "\xF0\x9F\xA4\x96 robot",
      std::string("nul\0inside", 10),
      "\xED\xA0\x80",  // a lone high surrogate, as Windows file names may hold
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
  }
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\xA4\x96"), std::u16string({0xD83E, 0xDD16}));
  EXPECT_EQ(utf8ToUtf16("\xC3\xB8"), std::u16string({0x00F8}));
}

TEST(Utf16Test, MalformedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const std::vector<Case> cases = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xE2\x82", u"\uFFFD\uFFFD"},                      // cut short
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80x", u"\uFFFDx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(utf8ToUtf16(c.bytes), c.units);
  }
}

TEST(TextModeTest, ReadingUndoesCrLfOnly) {
  EXPECT_EQ(crlfToLf("a\r\nb\r\n"), "a\nb\n");
  EXPECT_EQ(crlfToLf("lone\rcr\r"), "lone\rcr\r");
  EXPECT_EQ(crlfToLf("\r\r\n\n"), "\r\n\n");
  EXPECT_EQ(crlfToLf("before\x1a"
                     "after\r\n"),
            "before\x1a"
            "after\n");
}

TEST(TextModeTest, WritingTurnsEveryLfIntoCrLf) {
  EXPECT_EQ(lfToCrlf("a\nb\n\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(lfToCrlf("x\r\n"), "x\r\r\n");
  EXPECT_EQ(lfToCrlf("no line feed"), "no line feed");
}

}  // namespace
}  // namespace dodar
