// The memory behind syntax trees: the node list and the stack that follows
// nesting levels. Both hand out memory in chunks, so the faults to catch sit
// at chunk boundaries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/chunked_stack.h"
#include "frontend/syntax.h"

namespace dodar {
namespace {

// Three chunks' worth and more of nodes, each with its own line.
TEST(NodeList, NodesKeepTheirPlacesAcrossChunksMovesAndTruncation) {
  constexpr int32_t kCount = 3 * (1 << 17) + 5;
  NodeList nodes;
  for (int32_t line = 1; line <= kCount; ++line) nodes.push_back(Node::call("trace", line, 1));
  const Node* first = &nodes[0];
  NodeList moved = std::move(nodes);
  EXPECT_TRUE(nodes.empty());
  ASSERT_EQ(moved.size(), static_cast<size_t>(kCount));
  EXPECT_EQ(&moved[0], first);  // a move takes the chunks along
  for (int32_t line = 1; line <= kCount; ++line) ASSERT_EQ(moved[line - 1].line, line);

  // Truncated into the second chunk and grown again: the new nodes follow on.
  moved.truncate(1 << 17);
  for (int32_t line = 1; line <= 10; ++line) moved.push_back(Node::ret(true, -line, 1));
  ASSERT_EQ(moved.size(), (size_t{1} << 17) + 10);
  EXPECT_EQ(moved[(1 << 17) - 1].line, 1 << 17);
  EXPECT_EQ(moved[1 << 17].line, -1);
  EXPECT_EQ(moved[(1 << 17) + 9].kind, NodeKind::Return);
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
