// Control-flow analysis of state bodies: bodies that never return, statements
// that no path reaches, and then/else statements that may run before any call
// has produced a result.
#pragma once

#include <cstddef>
#include <cstdint>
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

/// The walks over state bodies, for body after body: they keep their stacks
/// from one body to the next instead of allocating them anew for each of
/// hundreds of thousands of states.
class BodyWalker {
 public:
  explicit BodyWalker(const Env& env) : env_(env) {}

  /// True when `statements` hold a return statement at any depth of
  /// nesting, reachable or not.
  bool containsReturn(const Block& statements);

  /// Walks `statements` from the flow `flow`: returns the flow after them,
  /// and appends to `errors` their unreachable, no-call-result and
  /// not-declared errors, each statement's own errors first, then those of
  /// its then-branch, of its else-branch, and of the statements after it.
  /// Both branches start from the flow before their then/else statement.
  /// Runs in time linear in the number of statements and on a heap stack,
  /// whatever the nesting depth.
  ControlFlow checkStatements(ControlFlow flow, const Block& statements,
                              std::vector<ParseError>& errors);

 private:
  /// One block being walked. While a branch of the then/else statement at
  /// `next` is open, `flow` stays the flow before that statement, which both
  /// branches start from.
  struct Frame {
    enum class Open : uint8_t { None, Then, Else };
    const Block* block;
    size_t next;
    ControlFlow flow;
    Open open;
    ControlFlow thenFlow;
  };

  /// A lookup of a state name takes a read from memory that is rarely in
  /// the cache; the reads for calls a few statements ahead are started early.
  void prefetchCallAhead(const Block& block, size_t index) const;

  const Env& env_;
  ChunkedStack<const Block*> pending_;
  ChunkedStack<Frame> stack_;
};

}  // namespace dodar
