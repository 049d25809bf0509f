// Control-flow analysis of state bodies: bodies that never return, statements
// that no path reaches, and then/else statements that may run before any call
// has produced a result.
#pragma once

#include <vector>

#include "checker/env.h"
#include "driver/diagnostic.h"
#include "frontend/syntax.h"

namespace dodar {

/// What holds at one point of a body, over all paths that reach it.
struct ControlFlow {
  /// A call result exists: a call has been passed (for a then/else
  /// statement, in at least one of its branches).
  bool alwaysCall = false;
  /// Control cannot get here: every path has already returned.
  bool alwaysReturn = false;

  friend bool operator==(const ControlFlow&, const ControlFlow&) = default;
};

/// The flow after a statement list together with the list's errors.
struct FlowResult {
  ControlFlow flow;
  std::vector<ParseError> errors;
};

/// True when `statements` hold a return statement at any depth of nesting,
/// reachable or not.
bool containsReturn(const Block& statements);

/// Walks `statements` from the flow `flow`: the flow after them, and their
/// unreachable, no-call-result and not-declared errors, each statement's own
/// errors first, then those of its then-branch, of its else-branch, and of
/// the statements after it. Both branches start from the flow before their
/// then/else statement. Runs in time linear in the number of statements and
/// on a heap stack, whatever the nesting depth.
FlowResult checkStatements(const Env& env, ControlFlow flow, const Block& statements);

}  // namespace dodar
