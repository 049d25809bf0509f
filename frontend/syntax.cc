// Tearing down deeply nested statement blocks with a work list instead of
// the recursion that the default destructors would use.
#include "frontend/syntax.h"

namespace dodar {

void dismantleBlock(Block&& block) {
  std::vector<Block> pending;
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

Program::~Program() {
  for (L<StateDecl>& declaration : declarations) dismantleBlock(std::move(declaration.unL.body));
}

}  // namespace dodar
