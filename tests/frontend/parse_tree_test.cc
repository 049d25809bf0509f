// The trees the parser builds: their shape and the position of every
// declaration and statement, at any depth.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "frontend/parser.h"
#include "tests/test_blocks.h"

namespace dodar {
namespace {

using test::Block;
using test::declarationsOf;
using test::SCall;
using test::SIf;
using test::SReturn;

// Passed to the parser and compared again in expectAt, which checks that positions carry the
// source name as well as line and column.
const std::string kName = "prog.kog";

// For texts that must parse. An error is recorded as a failure together with its report, and an
// empty program is returned so that the caller goes on; callers therefore check the number of
// declarations, or use at(), before they reach into the tree.
Program parse(std::string_view source) {
  auto result = parseProgram(kName, source);
  if (auto* error = std::get_if<ParseError>(&result)) {
    ADD_FAILURE() << formatReport(*error);
    return Program();
  }
  // std::get yields a reference into the variant, so without the move the return would not move
  // the tree out.
  return std::move(std::get<Program>(result));
}

// Failures here do not stop the test, and they name a line of this helper rather than that of the
// caller.
void expectAt(const SourcePos& pos, int line, int column) {
  EXPECT_EQ(pos.line(), line);
  EXPECT_EQ(pos.column(), column);
  EXPECT_EQ(pos.sourceName(), kName);
}

TEST(ParseTree, ExampleHasEveryPosition) {
  const char* source =
      "// two states\n"
      "state main {\n"
      "    call walk;\n"
      "    return true;\n"
      "}\n"
      "state walk {\n"
      "    call if_empty_left;\n"
      "    then { return true; }\n"
      "    else { call move_left; call walk; }\n"
      "    return false;\n"
      "}\n";
  Program program = parse(source);
  // Kept in a variable because the references taken below point into it.
  const auto declarations = declarationsOf(program);
  ASSERT_EQ(declarations.size(), 2u);
  const auto& mainDecl = declarations[0];
  expectAt(mainDecl.pos, 2, 1);
  EXPECT_EQ(mainDecl.unL.name, "main");
  ASSERT_EQ(mainDecl.unL.body.size(), 2u);
  expectAt(mainDecl.unL.body[0].pos, 3, 5);
  EXPECT_EQ(std::get<SCall>(mainDecl.unL.body[0].unL.node).name, "walk");
  EXPECT_TRUE(std::get<SReturn>(mainDecl.unL.body[1].unL.node).value);

  const auto& walk = declarations[1];
  expectAt(walk.pos, 6, 1);
  ASSERT_EQ(walk.unL.body.size(), 3u);
  expectAt(walk.unL.body[1].pos, 8, 5);
  const SIf& branch = std::get<SIf>(walk.unL.body[1].unL.node);
  ASSERT_EQ(branch.thenBranch.size(), 1u);
  expectAt(branch.thenBranch[0].pos, 8, 12);
  ASSERT_EQ(branch.elseBranch.size(), 2u);
  expectAt(branch.elseBranch[0].pos, 9, 12);
  // Four blanks, else at 5, the brace at 10 and the first call at 12; its name and semicolon reach
  // to column 26, so the second call starts at 28.
  expectAt(branch.elseBranch[1].pos, 9, 28);
  EXPECT_EQ(std::get<SCall>(branch.elseBranch[1].unL.node).name, "walk");
  expectAt(walk.unL.body[2].pos, 10, 5);
  EXPECT_FALSE(std::get<SReturn>(walk.unL.body[2].unL.node).value);
}

TEST(ParseTree, BlanksAndCommentsAloneGiveTheEmptyProgram) {
  for (const char* source : {"", "  \n\t", "// only\n/* a\n */ // end"}) {
    // Calls the parser directly, since parse() answers an error with an empty program too, which
    // would look like the result wanted here.
    auto result = parseProgram(kName, source);
    ASSERT_TRUE(std::holds_alternative<Program>(result)) << source;
    EXPECT_TRUE(std::get<Program>(result).nodes().empty());
  }
}

// The tree keeps no trace of whether an empty else was written. The third text also shows that no
// blanks are needed around braces.
TEST(ParseTree, MissingAndEmptyElseGiveTheSameTree) {
  for (const char* source :
       {"state main { then { call a; } }", "state main { then { call a; } else { } }",
        "state main{then{call a;}else{}}"}) {
    Program program = parse(source);
    const auto declarations = declarationsOf(program);
    ASSERT_EQ(declarations.size(), 1u);
    const SIf& branch = std::get<SIf>(declarations[0].unL.body.at(0).unL.node);
    EXPECT_EQ(branch.thenBranch.size(), 1u) << source;
    EXPECT_TRUE(branch.elseBranch.empty()) << source;
  }
}

// A keyword is read as a name wherever a name is expected. The inner then is a statement of the
// else block, at column 42, and does not attach to the outer one.
TEST(ParseTree, KeywordsAreNamesAndNestedThenSitsInTheElseBranch) {
  Program program = parse("state state { call call; then { } else { then { } } }");
  const auto declarations = declarationsOf(program);
  const auto& decl = declarations.at(0);
  EXPECT_EQ(decl.unL.name, "state");
  EXPECT_EQ(std::get<SCall>(decl.unL.body.at(0).unL.node).name, "call");
  const SIf& outer = std::get<SIf>(decl.unL.body.at(1).unL.node);
  EXPECT_TRUE(outer.thenBranch.empty());
  ASSERT_EQ(outer.elseBranch.size(), 1u);
  expectAt(outer.elseBranch[0].pos, 1, 42);
  EXPECT_TRUE(std::holds_alternative<SIf>(outer.elseBranch[0].unL.node));
}

TEST(ParseTree, StatementAfterACommentIsLocatedAtItsKeyword) {
  Program program = parse("state main { /* x */ return true; }");
  const auto declarations = declarationsOf(program);
  expectAt(declarations.at(0).unL.body.at(0).pos, 1, 22);
}

// Parsing, building the blocks and destroying them must all cope with this depth; one call per
// level could exhaust the stack.
TEST(ParseTree, MillionNestedThenStatementsParse) {
  constexpr int kDepth = 1'000'000;
  std::string source = "state main { call a;\n";
  for (int i = 0; i < kDepth; ++i) source += "then {\n";
  source += "return true;\n";
  for (int i = 0; i < kDepth; ++i) source += "} else { return false; }\n";
  source += "}\n";
  Program program = parse(source);
  const auto declarations = declarationsOf(program);
  ASSERT_EQ(declarations.size(), 1u);
  const Block* block = &declarations[0].unL.body;
  ASSERT_EQ(block->size(), 2u);
  int depth = 0;
  // Goes down by a loop, not by recursion. The nested then is the last statement of its block, and
  // the innermost block ends in a return, where get_if gives null and the loop stops.
  while (const SIf* branch = std::get_if<SIf>(&block->back().unL.node)) {
    EXPECT_EQ(branch->elseBranch.size(), 1u);
    block = &branch->thenBranch;
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  ASSERT_EQ(block->size(), 1u);
  expectAt(block->front().pos, kDepth + 2, 1);
}

// No block is closed, yet the report names only the bad word, because parsing stops there before
// the end of input. With 100,000 levels it stands at 100002:8, just after "return ".
TEST(ParseTree, ErrorDeepInsideNestedBlocksIsReportedWhereItStands) {
  constexpr int kDepth = 100'000;
  std::string source = "state main { call a;\n";
  for (int i = 0; i < kDepth; ++i) source += "then {\n";
  source += "return maybe;\n";
  auto result = parseProgram(kName, source);
  ASSERT_TRUE(std::holds_alternative<ParseError>(result));
  EXPECT_EQ(
      formatReport(std::get<ParseError>(result)),
      "prog.kog:" + std::to_string(kDepth + 2) +
          ":8: error:    \n    unexpected \"maybe\"\n    expecting boolean (true or false)\n\n");
}

}  // namespace
}  // namespace dodar
