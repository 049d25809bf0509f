// The syntax tree of a ZEVAREV program: located state declarations whose
// bodies are located statements.
//
// Names are views into the source text, which the driver keeps alive for the
// whole compilation. Then/else statements nest to any depth, so the tree is
// torn down by `Program` without recursion.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "frontend/source_pos.h"

namespace dodar {

struct Statement;
using Block = std::vector<L<Statement>>;

/// `call name;`
struct SCall {
  std::string_view name;
};

/// `then { ... } else { ... }`; a missing else part is an empty else-branch.
struct SIf {
  Block thenBranch;
  Block elseBranch;
};

/// `return true;` or `return false;`
struct SReturn {
  bool value;
};

struct Statement {
  std::variant<SCall, SIf, SReturn> node;
};

/// `state name { body }`
struct StateDecl {
  std::string_view name;
  Block body;
};

/// The whole program, declarations in source order.
class Program {
 public:
  Program() = default;
  explicit Program(std::vector<L<StateDecl>> declarations)
      : declarations(std::move(declarations)) {}
  Program(Program&&) = default;
  Program& operator=(Program&&) = default;
  ~Program();

  std::vector<L<StateDecl>> declarations;
};

/// Destroys a block of any nesting depth without recursion.
void dismantleBlock(Block&& block);

}  // namespace dodar
