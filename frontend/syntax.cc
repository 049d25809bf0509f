// Tearing down deeply nested statement blocks with a work list instead of
// the recursion that the default destructors would use.
#include "frontend/syntax.h"

namespace dodar {

namespace {

/// Destroys `block` flatly, moving each nested block onto `pending` first.
void dismantleInto(Block&& block, std::vector<Block>& pending) {
  pending.push_back(std::move(block));
  while (!pending.empty()) {
    Block current = std::move(pending.back());
    pending.pop_back();
    for (L<Statement>& statement : current) {
      if (SIf* branch = std::get_if<SIf>(&statement.unL.node)) {
        if (!branch->thenBranch.empty()) pending.push_back(std::move(branch->thenBranch));
        if (!branch->elseBranch.empty()) pending.push_back(std::move(branch->elseBranch));
      }
    }
    // `current` now holds no nested blocks and is destroyed flatly here.
  }
}

bool hasNestedBlock(const Block& block) {
  for (const L<Statement>& statement : block) {
    if (std::holds_alternative<SIf>(statement.unL.node)) return true;
  }
  return false;
}

}  // namespace

void dismantleBlock(Block&& block) {
  std::vector<Block> pending;
  dismantleInto(std::move(block), pending);
}

Program::~Program() {
  // One work list for all declarations; bodies without then/else statements
  // are destroyed as they are.
  std::vector<Block> pending;
  for (L<StateDecl>& declaration : declarations) {
    if (hasNestedBlock(declaration.unL.body)) dismantleInto(std::move(declaration.unL.body), pending);
  }
}

}  // namespace dodar
