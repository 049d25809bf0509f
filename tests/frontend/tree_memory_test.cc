// The memory behind syntax trees: the node list and the stack that follows
// nesting levels. Both hand out memory in chunks, so the faults to catch sit
// at chunk boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/chunked_stack.h"
#include "frontend/syntax.h"

namespace dodar {
namespace {

bool sameNode(const Node& a, const Node& b) {
  return a.kind == b.kind && a.value == b.value && a.line == b.line && a.column == b.column &&
         a.nameData == b.nameData && a.nameLength == b.nameLength;
}

/// Nodes of every kind with fields from the everyday to the extreme: lines
/// that stay, step, jump and go back, columns up to the largest, names far
/// before and after the last one, of any length.
std::vector<Node> variedNodes(size_t count) {
  static const char kText[] = "a name in a text";
  std::mt19937_64 random(7);
  std::vector<Node> nodes;
  int32_t line = 1;
  const char* name = kText;
  for (size_t i = 0; i < count; ++i) {
    switch (random() % 8) {
      // Lines wrap around rather than overflow.
      case 0: line = static_cast<int32_t>(int64_t{line} + random() % 40); break;
      case 1: line = static_cast<int32_t>(random()); break;  // anywhere, negative too
      case 2:
        line = i % 2 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
        break;
      default: line = static_cast<int32_t>(int64_t{line} + random() % 2); break;
    }
    const int32_t column = random() % 5 == 0 ? static_cast<int32_t>(random()) : 1 + random() % 80;
    const uint32_t length = random() % 7 == 0 ? static_cast<uint32_t>(random()) : 1 + random() % 12;
    // Names are never read here, so they may point anywhere.
    const uintptr_t data = random() % 9 == 0 ? random()
                                             : reinterpret_cast<uintptr_t>(name) + random() % 30;
    name = reinterpret_cast<const char*>(data);
    const std::string_view named(name, length);
    switch (random() % 9) {
      case 0: nodes.push_back(Node::state(named, line, column)); break;
      case 1:
      case 2: nodes.push_back(Node::call(named, line, column)); break;
      case 3: nodes.push_back(Node::ret(random() % 2 == 0, line, column)); break;
      case 4: nodes.push_back(Node::then(line, column)); break;
      case 5: nodes.push_back(Node::marker(NodeKind::Else)); break;
      case 6: nodes.push_back(Node::marker(NodeKind::EndIf)); break;
      default: nodes.push_back(Node::marker(NodeKind::EndState)); break;
    }
  }
  return nodes;
}

/// Reads the list back node by node, and again stepping over State bodies:
/// a State's body ends at the first EndState after it.
void expectNodes(const NodeList& list, const std::vector<Node>& expected) {
  ASSERT_EQ(list.size(), expected.size());
  size_t at = 0;
  for (const Node& node : list) {
    ASSERT_LT(at, expected.size());
    ASSERT_TRUE(sameNode(node, expected[at])) << "node " << at;
    ++at;
  }
  EXPECT_EQ(at, expected.size());

  at = 0;
  for (NodeList::Cursor cursor = list.begin(); cursor != list.end(); cursor.skipBody()) {
    ASSERT_LT(at, expected.size());
    ASSERT_TRUE(sameNode(*cursor, expected[at])) << "node " << at << " stepping over bodies";
    if (expected[at].kind == NodeKind::State) {
      do {
        ++at;
      } while (at < expected.size() && expected[at].kind != NodeKind::EndState);
    }
    ++at;
  }
  EXPECT_GE(at, expected.size());
}

// Enough nodes to fill several chunks, read back exactly, through a move and
// after going back to a mark in the middle.
TEST(NodeList, NodesReadBackExactlyAcrossChunksMovesAndTruncation) {
  std::vector<Node> nodes = variedNodes(1'500'000);
  // The mark is taken with a State open, whose body then ends further on.
  constexpr size_t kMarked = 1'000'000;
  nodes.insert(nodes.begin() + kMarked - 2,
               {Node::marker(NodeKind::EndState), Node::state("opened", 1, 1),
                Node::ret(true, 1, 1), Node::marker(NodeKind::EndState)});
  NodeList list;
  NodeList::Mark middle;
  size_t states = 0;
  for (size_t at = 0; at < nodes.size(); ++at) {
    if (at == kMarked) middle = list.mark();
    list.push_back(nodes[at]);
    states += nodes[at].kind == NodeKind::State;
  }
  EXPECT_EQ(list.states(), states);
  NodeList moved = std::move(list);
  EXPECT_TRUE(list.empty());
  expectNodes(moved, nodes);

  // Cut back: the State open at the mark forgets where its body ended.
  moved.truncate(middle);
  std::vector<Node> regrown(nodes.begin(), nodes.begin() + kMarked);
  expectNodes(moved, regrown);

  // Grown again: the new nodes follow on from the mark, written against the
  // nodes before it.
  for (const Node& node : variedNodes(300'000)) {
    moved.push_back(node);
    regrown.push_back(node);
  }
  expectNodes(moved, regrown);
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
