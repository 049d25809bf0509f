// Control-flow analysis of state bodies: bodies that never return, statements
// that no path reaches, and then/else statements that may run before any call
// has produced a result.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "base/chunked_stack.h"
#include "base/diagnostic.h"
#include "checker/env.h"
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

/// What a walk over one body found: the flow at its end, and whether it
/// holds a return statement at any depth of nesting, reachable or not.
struct BodyOutcome {
  ControlFlow flow;
  bool anyReturn = false;
};

/// The walk over state bodies, for body after body: it keeps its stack from
/// one body to the next instead of allocating it anew for each of hundreds
/// of thousands of states.
class BodyWalker {
 public:
  explicit BodyWalker(const Env& env) : env_(env) {}

  /// Walks the body of the state whose State node `at` stands on, from the
  /// flow `flow`, and leaves `at` on the node after the body's EndState.
  /// Appends to `errors` its unreachable, no-call-result and not-declared
  /// errors in source order. Both branches of a then/else statement start
  /// from the flow before it. One loop over the nodes, with one small entry
  /// per open then statement.
  BodyOutcome checkBody(const Program& program, NodeList::Cursor& at,
                        std::vector<ParseError>& errors, ControlFlow flow = {});

  /// The same, handing each error to `report` as it is found.
  BodyOutcome checkBody(const Program& program, NodeList::Cursor& at,
                        const std::function<void(ParseError&&)>& report, ControlFlow flow = {});

  /// Whether the body of the state whose State node `at` stands on holds a
  /// return statement at any depth, reachable or not: known before the
  /// body's errors, whatever they are.
  static bool holdsReturn(NodeList::Cursor at);

 private:
  /// An open then statement: the flow before it, and once its else-branch
  /// has begun, the flow at the end of its then-branch.
  struct OpenThen {
    ControlFlow before;
    ControlFlow thenFlow;
  };

  const Env& env_;
  ChunkedStack<OpenThen> open_;
};

}  // namespace dodar
