// Positions advance over characters by the tab and line rules, and print in
// their text form.
#include <gtest/gtest.h>

#include <string>

#include "base/source_pos.h"

namespace dodar {
namespace {

// Checks how a position moves over text, how it prints, and that equality goes by the name's
// content, line and column.
const std::string kName = "prog.kog";

TEST(SourcePos, AdvancesOverLinesTabsAndOtherCharacters) {
  struct Case {
    std::string text;
    int line;
    int column;
  };
  // A tab goes to the next column of the form 8n + 1: seven characters lead to column 8 and the
  // tab to 9, eight lead to 9 and the tab to 17. A carriage return counts as one ordinary column;
  // the line feed resets it to 1.
  const Case cases[] = {
      {"", 1, 1},          {"\t", 1, 9},          {"\t\t", 1, 17},        {" \t", 1, 9},
      {"1234567\t", 1, 9}, {"12345678\t", 1, 17}, {"123456789\r", 1, 11}, {"123456789\r\nx", 2, 2},
      {"\f\v\xa0", 1, 4},  {"ab\n\ncd", 3, 3},
  };
  for (const Case& c : cases) {
    const SourcePos pos = updatePosString(SourcePos(kName), c.text);
    EXPECT_EQ(pos.line(), c.line) << c.text;
    EXPECT_EQ(pos.column(), c.column) << c.text;
  }
}

TEST(SourcePos, TextFormQuotesTheNameUnlessItIsEmpty) {
  EXPECT_EQ(showSourcePos(SourcePos(kName, 3, 12)), "\"prog.kog\" (line 3, column 12)");
  const std::string empty;
  EXPECT_EQ(showSourcePos(SourcePos(empty, 3, 12)), "(line 3, column 12)");
  const std::string odd = "my \"dir\"\\p.kog";
  EXPECT_EQ(showSourcePos(SourcePos(odd, 1, 1)), "\"my \"dir\"\\p.kog\" (line 1, column 1)");
}

TEST(SourcePos, EqualityComparesNamesByContent) {
  const std::string other = "prog.kog";
  EXPECT_EQ(SourcePos(kName, 2, 3), SourcePos(other, 2, 3));
  EXPECT_FALSE(SourcePos(kName, 2, 3) == SourcePos(kName, 3, 2));
}

}  // namespace
}  // namespace dodar
