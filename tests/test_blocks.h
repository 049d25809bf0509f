// Blocks for syntax trees that tests build by hand. Their statements live in
// one arena shared by all such trees, which lasts until the tests end.
#pragma once

#include <vector>

#include "frontend/syntax.h"

namespace dodar::test {

/// The statements of a block, as tests list them.
using Statements = std::vector<L<Statement>>;

/// `statements` as a block.
inline Block block(const Statements& statements) {
  static SyntaxArena arena;
  return arena.block(statements);
}

}  // namespace dodar::test
