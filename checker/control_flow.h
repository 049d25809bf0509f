// Control-flow analysis of state bodies: bodies that never return, statements
// that no path reaches, and then/else statements that may run before any call
// has produced a result.
#pragma once

#include <cstddef>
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

/// True when the body of the state whose State node is at `state` holds a
/// return statement at any depth of nesting, reachable or not.
bool containsReturn(const Program& program, size_t state);

/// The walk over state bodies, for body after body: it keeps its stack from
/// one body to the next instead of allocating it anew for each of hundreds
/// of thousands of states.
class BodyWalker {
 public:
  explicit BodyWalker(const Env& env) : env_(env) {}

  /// Walks the body of the state whose State node is at `state`, from the
  /// flow `flow`: returns the flow at its end, and appends to `errors` its
  /// unreachable, no-call-result and not-declared errors in source order.
  /// Both branches of a then/else statement start from the flow before it.
  /// One loop over the nodes, with one small entry per open then statement.
  ControlFlow checkBody(const Program& program, size_t state, std::vector<ParseError>& errors,
                        ControlFlow flow = {});

 private:
  /// An open then statement: the flow before it, and once its else-branch
  /// has begun, the flow at the end of its then-branch.
  struct OpenThen {
    ControlFlow before;
    ControlFlow thenFlow;
  };

  /// A lookup of a state name takes a read from memory that is rarely in
  /// the cache; the reads for calls a few nodes ahead are started early.
  void prefetchCallAhead(const NodeList& nodes, size_t index) const;

  const Env& env_;
  ChunkedStack<OpenThen> open_;
};

}  // namespace dodar
