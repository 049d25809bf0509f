// Layout documents: composition, nesting and rendering, above all where the
// lines of one document move into another with a different nesting.
#include "tests/backend/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace dodar {
namespace {

Doc lines(std::vector<std::string> contents) {
  std::vector<Doc> docs;
  for (std::string& content : contents) docs.push_back(text(std::move(content)));
  return verticalList(std::move(docs));
}

TEST(LayoutTest, EmptyDocumentIsNeutralForEveryComposition) {
  EXPECT_EQ(render(Doc()), "");
  EXPECT_EQ(render(nest(4, Doc())), "");
  EXPECT_EQ(render(above(Doc(), nest(2, text("a")))), "  a");
  EXPECT_EQ(render(above(nest(2, text("a")), Doc())), "  a");
  EXPECT_EQ(render(beside(Doc(), nest(2, text("a")))), "  a");
  EXPECT_EQ(render(besideSpaced(nest(2, text("a")), Doc())), "  a");
  EXPECT_EQ(render(verticalList({Doc(), text("a"), Doc(), Doc(), text("b"), Doc()})), "a\nb");
  EXPECT_TRUE(verticalList({}).empty());
}

TEST(LayoutTest, HorizontalCompositionKeepsTheLeftIndentation) {
  EXPECT_EQ(render(beside(nest(3, text("ab")), nest(5, text("cd")))), "   abcd");
  EXPECT_EQ(render(besideSpaced(text("#line"), text("12"))), "#line 12");
}

TEST(LayoutTest, ATextWithLineBreaksIsOneLine) {
  // Only the start of the text is indented: its own line breaks are content.
  EXPECT_EQ(render(nest(2, above(text("x\ny\n"), text("z")))), "  x\ny\n\n  z");
  EXPECT_EQ(lines({"a\nb", "c"}).lineCount(), 2u);
}

TEST(LayoutTest, NestingAddsUpAcrossLevels) {
  const Doc doc = nest(4, above(text("a"), nest(4, above(text("b"), nest(2, text("c"))))));
  EXPECT_EQ(render(doc), "    a\n        b\n          c");
}

// `above` moves the smaller document into the larger one; either way the
// order and the indentation of every line must stay as written.
TEST(LayoutTest, VerticalCompositionKeepsOrderAndIndentationWhicheverSideIsLarger) {
  const std::string big = "  a1\n    a2\n  a3";
  EXPECT_EQ(render(above(nest(2, above(lines({"a1"}), above(nest(2, text("a2")), text("a3")))),
                         nest(6, text("b")))),
            big + "\n      b");
  EXPECT_EQ(render(above(nest(6, text("b")),
                         nest(2, above(lines({"a1"}), above(nest(2, text("a2")), text("a3")))))),
            "      b\n" + big);
  // Nesting the combined document afterwards shifts both parts alike.
  EXPECT_EQ(render(nest(1, above(nest(3, text("x")), nest(1, lines({"y", "z"}))))),
            "    x\n  y\n  z");
}

TEST(LayoutTest, RenderSeparatesLinesWithoutATrailingBreak) {
  EXPECT_EQ(render(lines({"a", "", "b"})), "a\n\nb");
  EXPECT_EQ(render(text("")), "");
  EXPECT_EQ(render(lines({"", ""})), "\n");
}

}  // namespace
}  // namespace dodar
