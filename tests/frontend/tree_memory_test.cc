// The memory behind syntax trees: the arena that blocks live in and the
// stack that follows nesting levels. Both hand out memory in chunks, so the
// faults to catch sit at chunk boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chunked_stack.h"
#include "frontend/syntax.h"

namespace dodar {
namespace {

const std::string kName = "t.kog";

L<Statement> callOnLine(int line) {
  return {SourcePos(kName, line, 1), Statement{SCall{"trace"}}};
}

TEST(SyntaxArena, BlocksKeepTheirStatementsAcrossChunksAndMoves) {
  SyntaxArena arena;
  std::vector<Block> blocks;
  int line = 0;
  // Block sizes from 0 to 3000 statements fill many chunks, some larger than
  // the chunk that would come next.
  for (int size = 0; size <= 3000; size += 7) {
    std::vector<L<Statement>> statements;
    for (int i = 0; i < size; ++i) statements.push_back(callOnLine(++line));
    blocks.push_back(arena.block(statements));
  }
  SyntaxArena moved = std::move(arena);
  line = 0;
  for (size_t index = 0; index < blocks.size(); ++index) {
    const Block& block = blocks[index];
    ASSERT_EQ(block.size(), index * 7);
    EXPECT_EQ(block.empty(), index == 0);
    for (const L<Statement>& statement : block) EXPECT_EQ(statement.pos.line(), ++line);
  }
  EXPECT_THROW(blocks[1].at(7), std::out_of_range);
  EXPECT_EQ(blocks[1].back().pos.line(), 7);
}

TEST(ChunkedStack, ClimbsAndDescendsThroughChunksWithoutMovingEntries) {
  ChunkedStack<long> stack;
  for (int climb = 0; climb < 2; ++climb) {  // the second climb reuses the chunks
    long* first = nullptr;
    for (long i = 0; i < 300000; ++i) {
      stack.push_back(i);
      if (i == 0) first = &stack.back();
      ASSERT_EQ(stack.back(), i);
    }
    EXPECT_EQ(*first, 0);  // still in place after growing
    EXPECT_EQ(stack.size(), 300000u);
    for (long i = 299999; i >= 150000; --i) {
      ASSERT_EQ(stack.back(), i);
      stack.pop_back();
    }
    for (long i = 150000; i < 200000; ++i) stack.push_back(i);
    for (long i = 199999; i >= 0; --i) {
      ASSERT_EQ(stack.back(), i);
      stack.pop_back();
    }
    EXPECT_TRUE(stack.empty());
  }
  stack.push_back(1);
  stack.push_back(2);
  stack.clear();
  EXPECT_TRUE(stack.empty());
  stack.push_back(3);
  EXPECT_EQ(stack.back(), 3);
}

}  // namespace
}  // namespace dodar
