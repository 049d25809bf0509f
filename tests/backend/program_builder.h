// Syntax trees for the back end's tests, built directly: each statement and
// state sits on an explicit source line (the generator uses only lines).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/syntax.h"
#include "tests/test_blocks.h"

namespace dodar::test {

/// The source name of every test position; it outlives all positions.
inline const std::string kBackendSource = "robot.kog";

inline SourcePos onLine(int line) { return SourcePos(kBackendSource, line, 5); }

/// `call name;` on `line`.
inline L<Statement> call(int line, std::string_view name) {
  return L<Statement>{onLine(line), Statement{SCall{name}}};
}

/// `return value;` on `line`.
inline L<Statement> ret(int line, bool value) {
  return L<Statement>{onLine(line), Statement{SReturn{value}}};
}

/// `then { thenBranch } else { elseBranch }` on `line`.
inline L<Statement> then(int line, const Statements& thenBranch,
                         const Statements& elseBranch = {}) {
  return L<Statement>{onLine(line), Statement{SIf{block(thenBranch), block(elseBranch)}}};
}

/// `state name { body }` on `line`.
inline L<StateDecl> state(int line, std::string_view name, const Statements& body) {
  return L<StateDecl>{SourcePos(kBackendSource, line, 1), StateDecl{name, block(body)}};
}

}  // namespace dodar::test
