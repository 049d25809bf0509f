// The generated C text: the embedded runtime, the exact lines after it, the
// quoting of the source path, and trees nested far beyond any machine stack.
#include "backend/codegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backend/c_quote.h"
#include "runtime/prelude.h"
#include "tests/backend/c_file_text.h"
#include "tests/backend/pretty.h"
#include "tests/backend/program_builder.h"

namespace dodar {
namespace {

using test::Block;
using test::block;
using test::call;
using test::program;
using test::ret;
using test::state;
using test::StateDecl;
using test::Statements;
using test::then;

/// The text that follows the runtime; fails the test if the file does not
/// start with the runtime.
std::string afterPrelude(const std::string& cFile) {
  const std::string_view prelude = preludeText();
  EXPECT_EQ(cFile.substr(0, prelude.size()), prelude);
  return cFile.substr(std::min(prelude.size(), cFile.size()));
}

/// Each line followed by a line break.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(PreludeTest, EmbeddedTextIsTheRuntimeSourceByteForByte) {
  std::ifstream in(DODAR_PRELUDE_SOURCE, std::ios::binary);
  ASSERT_TRUE(in) << DODAR_PRELUDE_SOURCE;
  std::ostringstream source;
  source << in.rdbuf();
  EXPECT_EQ(preludeText(), source.str());
}

TEST(PreludeTest, IsPortableCNinetyText) {
  const std::string_view prelude = preludeText();
  ASSERT_FALSE(prelude.empty());
  EXPECT_EQ(prelude.back(), '\n');
  EXPECT_EQ(prelude.find('\r'), std::string_view::npos);
  EXPECT_EQ(prelude.find("//"), std::string_view::npos) << "line comments are not C90";
  std::vector<std::string> includes;
  std::istringstream lines{std::string(prelude)};
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 100u) << line;
    for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
    if (line.rfind("#include", 0) == 0) includes.push_back(line);
  }
  // Two standard headers, and the file itself once, by its own name.
  EXPECT_EQ(includes, (std::vector<std::string>{"#include __FILE_NAME__", "#include <stdio.h>",
                                                "#include <stdlib.h>"}));
}

// The example program:
//  1 // walk left, then try to grab
//  2 state main {
//  3     call move_left;
//  4     then {
//  5         return true;
//  6     } else {
//  7         call grab;
//  8         return false;
//  9     }
// 10 }
// 11
// 12 state grab {
// 13     call pick_up_left;
// 14     return true;
// 15 }
TEST(CodegenTest, WorkedExampleGivesPreludeAndExactLines) {
  const Program robot = program({
      state(2, "main",
            {call(3, "move_left"), then(4, {ret(5, true)}, {call(7, "grab"), ret(8, false)})}),
      state(12, "grab", {call(13, "pick_up_left"), ret(14, true)}),
  });
  EXPECT_EQ(afterPrelude(test::renderCFile("robot.kog", robot)),
            joinLines({
                "",
                "#line 1 \"robot.kog\"",
                "/* declarations */",
                "",
                "#line 2",
                "ZEVAREV_STATE_FORWARD(ZEVAREV_STATE_main);",
                "#line 12",
                "ZEVAREV_STATE_FORWARD(ZEVAREV_STATE_grab);",
                "",
                "/* implementation */",
                "",
                "#line 2",
                "ZEVAREV_STATE_BEGIN(ZEVAREV_STATE_main)",
                "    #line 3",
                "    ZEVAREV_CALL(ZEVAREV_BUILTIN_move_left);",
                "    #line 4",
                "    ZEVAREV_IF {",
                "        #line 5",
                "        ZEVAREV_RETURN(1 /*true*/);",
                "    } else {",
                "        #line 7",
                "        ZEVAREV_CALL(ZEVAREV_STATE_grab);",
                "        #line 8",
                "        ZEVAREV_RETURN(0 /*false*/);",
                "    }",
                "ZEVAREV_STATE_END()",
                "",
                "#line 12",
                "ZEVAREV_STATE_BEGIN(ZEVAREV_STATE_grab)",
                "    #line 13",
                "    ZEVAREV_CALL(ZEVAREV_BUILTIN_pick_up_left);",
                "    #line 14",
                "    ZEVAREV_RETURN(1 /*true*/);",
                "ZEVAREV_STATE_END()",
                "",
                "",
            }));
}

TEST(CodegenTest, NestedThenStatementsIndentFourMorePerLevelWithTheirOwnDirectives) {
  const Block body = block({
      call(2, "if_empty_left"),
      then(3, {then(4, {call(5, "move_right"), then(6, {}, {ret(7, true)})})}, {}),
  });
  EXPECT_EQ(render(pretty(body)), joinLines({
                                      "#line 2",
                                      "ZEVAREV_CALL(ZEVAREV_BUILTIN_if_empty_left);",
                                      "#line 3",
                                      "ZEVAREV_IF {",
                                      "    #line 4",
                                      "    ZEVAREV_IF {",
                                      "        #line 5",
                                      "        ZEVAREV_CALL(ZEVAREV_BUILTIN_move_right);",
                                      "        #line 6",
                                      "        ZEVAREV_IF {",
                                      "        } else {",
                                      "            #line 7",
                                      "            ZEVAREV_RETURN(1 /*true*/);",
                                      "        }",
                                      "    } else {",
                                      "    }",
                                      "} else {",
                                  }) + "}");
}

TEST(CodegenTest, EmptyBodyGivesBeginDirectlyFollowedByEnd) {
  EXPECT_EQ(render(pretty(StateDecl{"idle", {}})),
            "ZEVAREV_STATE_BEGIN(ZEVAREV_STATE_idle)\nZEVAREV_STATE_END()\n");
}

// The checker refuses a state with a builtin's name; given one all the same,
// the generator mangles it like the builtin everywhere, as a call of it is.
TEST(CodegenTest, StateWithBuiltinNameIsMangledAsBuiltinEverywhere) {
  const Program robot = program({
      state(1, "main", {call(2, "trace"), ret(3, true)}),
      state(5, "trace", {ret(6, false)}),
  });
  const std::string text = afterPrelude(test::renderCFile("robot.kog", robot));
  EXPECT_NE(text.find("\nZEVAREV_STATE_FORWARD(ZEVAREV_BUILTIN_trace);\n"), std::string::npos);
  EXPECT_NE(text.find("\nZEVAREV_STATE_BEGIN(ZEVAREV_BUILTIN_trace)\n"), std::string::npos);
  EXPECT_NE(text.find("\n    ZEVAREV_CALL(ZEVAREV_BUILTIN_trace);\n"), std::string::npos);
}

TEST(CodegenTest, NameStylesAndMangling) {
  EXPECT_EQ(render(pretty(Style::Short, "move_left")), "move_left");
  EXPECT_EQ(render(pretty(Style::Compiled, "move_left")), "ZEVAREV_BUILTIN_move_left");
  EXPECT_EQ(render(pretty(Style::Compiled, "Move_left")), "ZEVAREV_STATE_Move_left");
  EXPECT_EQ(render(pretty(Style::Compiled, "\xe9t\xe9")), "ZEVAREV_STATE_\xe9t\xe9");
  EXPECT_EQ(mangledName("recall"), "ZEVAREV_BUILTIN_recall");
  EXPECT_EQ(mangledName("main"), "ZEVAREV_STATE_main");
}

struct QuoteCase {
  std::string path;
  std::string literal;
};

TEST(CodegenTest, SourcePathIsQuotedAsACStringLiteral) {
  const std::vector<QuoteCase> cases = {
      {"robot.kog", "\"robot.kog\""},
      {"C:\\work\\robot.kog", "\"C:\\\\work\\\\robot.kog\""},
      {"say \"hi\".kog", "\"say \\\"hi\\\".kog\""},
      // A question mark is escaped, so that "??=" cannot become a trigraph.
      {"what?\?=.kog", "\"what\\?\\?=.kog\""},
      // Other bytes take exactly three octal digits, whatever digit follows.
      {"\xe9"
       "1.kog",
       "\"\\3511.kog\""},
      {"a\tb\nc\x7f.kog", "\"a\\011b\\012c\\177.kog\""},
      {std::string("nul\0.kog", 8), "\"nul\\000.kog\""},
      {"", "\"\""},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(quoteCString(c.path), c.literal) << c.path;

  const Program robot = program({state(1, "main", {ret(2, true)})});
  const std::string start = "\n#line 1 \"C:\\\\work\\\\robot.kog\"\n/* declarations */\n";
  EXPECT_EQ(afterPrelude(test::renderCFile("C:\\work\\robot.kog", robot)).substr(0, start.size()),
            start);
}

// Then/else statements nested a million deep: the generator must walk them
// without recursion. Rendering such a document would take terabytes (every
// level indents further), so the document is checked by its size.
TEST(CodegenTest, MillionNestedThenStatementsBuildWithoutRecursion) {
  constexpr int kDepth = 1000000;
  Statements inner = {ret(kDepth + 2, true)};
  for (int level = kDepth; level >= 1; --level) {
    Statements outer;
    outer.push_back(then(level + 1, inner));
    inner = std::move(outer);
  }
  const Program deep = program(state(1, "main", inner));
  const Doc doc = pretty(test::declarationsOf(deep)[0].unL);
  // Per level "#line", "ZEVAREV_IF {", "} else {" and "}"; the return and its
  // directive; the state's head and end.
  EXPECT_EQ(doc.lineCount(), 4u * kDepth + 2 + 2);
}

// The bound that spares most compilations the counting walk must never fall
// below the count: longest lines (ten-digit line numbers, builtin names with
// the longer prefix, states' names twice), deep indentation, and a path
// that quotes to four times its length.
TEST(CodegenTest, SizeBoundIsNeverBelowTheCountedSize) {
  constexpr int kFar = 2147483000;
  std::vector<L<StateDecl>> farLines;
  for (int i = 0; i < 50; ++i) {
    farLines.push_back(state(kFar + 2 * i, "if_empty_right",
                             {call(kFar + 2 * i + 1, "put_down_right"), ret(kFar, false)}));
  }
  Statements deep = {call(9, "move_left"), ret(9, false)};
  for (int level = 0; level < 300; ++level) {
    Statements outer = {call(5, "pick_up_right")};
    outer.push_back(then(6, deep, {ret(7, false)}));
    deep = std::move(outer);
  }
  struct Case {
    const char* what;
    Program tree;
    std::string path;
  };
  Case cases[] = {
      {"no states", program(std::vector<L<StateDecl>>{}), "r.kog"},
      {"ten-digit lines and builtin names", program(std::move(farLines)), "r.kog"},
      {"300 nested levels", program(state(1, "main", deep)), "r.kog"},
      {"a path of bytes that take octal escapes", program(state(1, "main", {ret(2, true)})),
       std::string(300, '\xe9')},
  };
  for (const Case& c : cases) {
    EXPECT_GE(cFileSizeBound(c.path, c.tree), cFileSize(c.path, c.tree)) << c.what;
  }
}

// A large program's C text is handed out in pieces no larger than the
// buffer, and only full ones but the last (a small piece would be one more
// write). Joined, they are the whole text, of the counted size. A name longer
// than a piece is split across pieces.
TEST(CodegenTest, PiecesJoinedAreTheWholeTextEachAtMostABufferFull) {
  const std::string longName(kCFilePieceSize + kCFilePieceSize / 2, 'n');
  std::vector<L<StateDecl>> declarations;
  declarations.push_back(state(1, longName, {ret(2, true)}));
  for (int k = 0; k < 20000; ++k) {
    declarations.push_back(
        state(3 + 2 * k, "walk", {call(4 + 2 * k, "move_left"), ret(4 + 2 * k, false)}));
  }
  const Program tree = program(std::move(declarations));

  std::vector<std::string> pieces;
  emitCFile("robot.kog", tree, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
  const std::string whole = test::renderCFile("robot.kog", tree);
  EXPECT_EQ(cFileSize("robot.kog", tree), whole.size());
  EXPECT_EQ(pieces.size(), (whole.size() + kCFilePieceSize - 1) / kCFilePieceSize);
  ASSERT_GE(pieces.size(), 3u);
  std::string joined;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), kCFilePieceSize);
    joined += piece;
  }
  EXPECT_TRUE(joined == whole) << "the pieces differ from the whole text";
}

// The C file is written straight from the tree; it must be exactly the
// rendering of the program's documents, whatever the program's shape.
TEST(CodegenTest, WrittenTextIsTheRenderingOfTheDocuments) {
  std::mt19937 random(4);
  const std::string_view names[] = {"main", "walk", "trace", "move_left", "x\xe9", "_1"};
  for (int round = 0; round < 300; ++round) {
    int line = 1;
    std::function<Statements(int)> randomBlock = [&](int depth) {
      Statements statements;
      const int count = static_cast<int>(random() % 4);
      for (int i = 0; i < count; ++i) {
        line += static_cast<int>(random() % 3);
        switch (random() % 3) {
          case 0: statements.push_back(call(line, names[random() % std::size(names)])); break;
          case 1: statements.push_back(ret(line, random() % 2 == 0)); break;
          default:
            if (depth < 4) {
              const int at = line;
              Statements thenBranch = randomBlock(depth + 1);
              Statements elseBranch = randomBlock(depth + 1);
              statements.push_back(then(at, thenBranch, elseBranch));
            }
        }
      }
      return statements;
    };
    std::vector<L<StateDecl>> declarations;
    const int states = static_cast<int>(random() % 4);
    for (int i = 0; i < states; ++i) {
      const int at = ++line;
      declarations.push_back(state(at, names[random() % std::size(names)], randomBlock(0)));
    }
    const Program tree = program(std::move(declarations));
    const std::string path = round % 2 ? "robot.kog" : "C:\\dir\\r\xe9?.kog";
    std::vector<Doc> parts;
    parts.push_back(text(std::string(preludeText())));
    parts.push_back(text("#line 1 " + quoteCString(path)));
    parts.push_back(pretty(tree));
    parts.push_back(text("\n"));
    ASSERT_EQ(test::renderCFile(path, tree), render(verticalList(std::move(parts)))) << round;
  }
}

}  // namespace
}  // namespace dodar
