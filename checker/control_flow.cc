// The control-flow analysis, written as a loop over an explicit stack of open
// blocks: then/else statements nest as deep as the source likes, and a walk
// that recursed per level would overflow the machine stack.
//
// Visiting the statements depth first, a statement before its branches and
// the then-branch before the else-branch, and appending every error to one
// list as it is found, yields exactly the order in which a recursive walk
// would concatenate its error lists.
#include "checker/control_flow.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "checker/errors.h"

namespace dodar {

bool containsReturn(const Block& statements) {
  // Reachability plays no part, so the order of the visit does not matter.
  std::vector<const Block*> pending{&statements};
  while (!pending.empty()) {
    const Block* block = pending.back();
    pending.pop_back();
    for (const L<Statement>& statement : *block) {
      if (std::holds_alternative<SReturn>(statement.unL.node)) return true;
      if (const SIf* branches = std::get_if<SIf>(&statement.unL.node)) {
        pending.push_back(&branches->thenBranch);
        pending.push_back(&branches->elseBranch);
      }
    }
  }
  return false;
}

namespace {

/// Which branch of the then/else statement at `Frame::next` is being walked.
enum class OpenBranch : uint8_t { None, Then, Else };

/// One block being walked. While a branch of the then/else statement at
/// `next` is open, `flow` stays the flow before that statement, which both
/// branches start from.
struct Frame {
  /// `block` about to be walked from its first statement with `flow`.
  Frame(const Block& block, ControlFlow flow) : block(&block), flow(flow) {}

  const Block* block;
  size_t next = 0;
  ControlFlow flow;
  OpenBranch open = OpenBranch::None;
  ControlFlow thenFlow;
};

/// The flow after a then/else statement: a result exists if either branch
/// called, and control is gone only if both branches returned.
ControlFlow joinBranches(ControlFlow thenFlow, ControlFlow elseFlow) {
  return ControlFlow{thenFlow.alwaysCall || elseFlow.alwaysCall,
                     thenFlow.alwaysReturn && elseFlow.alwaysReturn};
}

}  // namespace

FlowResult checkStatements(const Env& env, ControlFlow flow, const Block& statements) {
  FlowResult result{flow, {}};
  std::vector<Frame> stack;
  stack.emplace_back(statements, flow);

  while (true) {
    Frame& frame = stack.back();

    if (frame.next == frame.block->size()) {
      // A block is done: hand its flow to the then/else statement that opened
      // it, or finish when it was the list we were given.
      const ControlFlow done = frame.flow;
      stack.pop_back();
      if (stack.empty()) {
        result.flow = done;
        return result;
      }
      Frame& parent = stack.back();
      if (parent.open == OpenBranch::Then) {
        const SIf& branches = std::get<SIf>((*parent.block)[parent.next].unL.node);
        parent.thenFlow = done;
        parent.open = OpenBranch::Else;
        // Copied first: the new element may move the frame `parent` refers to.
        const ControlFlow incoming = parent.flow;
        stack.emplace_back(branches.elseBranch, incoming);
      } else {
        parent.flow = joinBranches(parent.thenFlow, done);
        parent.open = OpenBranch::None;
        ++parent.next;
      }
      continue;
    }

    const L<Statement>& statement = (*frame.block)[frame.next];
    // An unreachable statement still changes the flow like any other.
    if (frame.flow.alwaysReturn) {
      result.errors.push_back(checkerError(statement.pos, "Unreachable statement"));
    }
    if (const SCall* call = std::get_if<SCall>(&statement.unL.node)) {
      if (!isKnownName(env, call->name)) {
        result.errors.push_back(
            checkerError(statement.pos, "State '" + std::string(call->name) + "' not declared."));
      }
      frame.flow.alwaysCall = true;
      ++frame.next;
    } else if (std::holds_alternative<SReturn>(statement.unL.node)) {
      frame.flow.alwaysReturn = true;
      ++frame.next;
    } else {
      const SIf& branches = std::get<SIf>(statement.unL.node);
      if (!frame.flow.alwaysCall) {
        result.errors.push_back(
            checkerError(statement.pos, "There is no call result for then/else statement."));
      }
      frame.open = OpenBranch::Then;
      // Copied first: the new element may move the frame `frame` refers to.
      const ControlFlow incoming = frame.flow;
      stack.emplace_back(branches.thenBranch, incoming);
    }
  }
}

}  // namespace dodar
