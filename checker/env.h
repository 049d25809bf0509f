// The state table: every declared state name with the position of its first
// declaration, and the resolution of called names against it and the
// builtin operations.
#pragma once

#include <string_view>
#include <vector>

#include "base/source_pos.h"
#include "checker/name_table.h"
#include "frontend/syntax.h"

namespace dodar {

/// The declared states. Keys are views of the names in the syntax tree, so an
/// `Env` must not outlive the `Program` it was built from.
struct Env {
  /// Each distinct state name mapped to the position of its first declaration.
  NameTable envFunctions;
  /// For each declaration in source order, whether its name was declared
  /// before: told by order, not by position, since two declarations past
  /// the largest column of one line stand at the same position.
  std::vector<bool> repeated;
};

/// The table of `program`, built in one pass over its declarations.
Env buildEnv(const Program& program);

/// True when `name` is a declared state or a builtin operation.
bool isKnownName(const Env& env, std::string_view name);

}  // namespace dodar
