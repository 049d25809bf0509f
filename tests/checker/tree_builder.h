// Small helpers that build syntax trees for the checker tests directly, with
// every statement placed at an explicit line and column of one test source.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/diagnostic.h"
#include "frontend/syntax.h"
#include "tests/test_blocks.h"

namespace dodar::test {

/// The source name every test position carries.
inline const std::string kSource = "prog.kog";

inline SourcePos at(int line, int column) { return SourcePos(kSource, line, column); }

/// `call name;` at line, column.
inline L<Statement> call(int line, int column, std::string_view name) {
  return L<Statement>{at(line, column), Statement{SCall{name}}};
}

/// `return true;` at line, column.
inline L<Statement> ret(int line, int column, bool value = true) {
  return L<Statement>{at(line, column), Statement{SReturn{value}}};
}

/// `then { thenBranch } else { elseBranch }` at line, column.
inline L<Statement> then(int line, int column, const Statements& thenBranch,
                         const Statements& elseBranch = {}) {
  return L<Statement>{at(line, column), Statement{SIf{block(thenBranch), block(elseBranch)}}};
}

/// `state name { body }` at line, column 1.
inline L<StateDecl> state(int line, std::string_view name, const Statements& body) {
  return L<StateDecl>{at(line, 1), StateDecl{name, block(body)}};
}

/// An error as the tests compare it: line, column and message text.
using Found = std::tuple<int, int, std::string>;

/// The (line, column, text) of every error. An error of a kind that is not
/// the checker's, or a source name other than `sourceName`, shows up as a
/// marker text so that comparisons fail.
inline std::vector<Found> summarize(const std::vector<ParseError>& errors,
                                    std::string_view sourceName = kSource) {
  std::vector<Found> found;
  for (const ParseError& error : errors) {
    std::string text = kindInfo(error.kind()).stage == DiagnosticStage::Check
                           ? renderKind(error.kind(), error.texts())
                           : "<not a checker's kind>";
    if (error.position().sourceName() != sourceName) {
      text = "<source name " + std::string(error.position().sourceName()) + "> " + text;
    }
    found.emplace_back(error.position().line(), error.position().column(), std::move(text));
  }
  return found;
}

}  // namespace dodar::test
