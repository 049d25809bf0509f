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

#include "base/builtins.h"
#include "checker/messages.h"

namespace dodar {

namespace {

/// The flow after a then/else statement: a result exists if either branch
/// called, and control is gone only if both branches returned.
ControlFlow joinBranches(ControlFlow thenFlow, ControlFlow elseFlow) {
  return ControlFlow{thenFlow.alwaysCall || elseFlow.alwaysCall,
                     thenFlow.alwaysReturn && elseFlow.alwaysReturn};
}

}  // namespace

void BodyWalker::prefetchCallAhead(const Block& block, size_t index) const {
  // Far enough ahead for the read to arrive in time, near enough that most
  // calls of a block get their turn.
  constexpr size_t kAhead = 8;
  if (block.size() - index <= kAhead) return;
  if (const SCall* call = std::get_if<SCall>(&block[index + kAhead].unL.node)) {
    if (!isBuiltinName(call->name)) env_.envFunctions.prefetch(call->name);
  }
}

bool BodyWalker::containsReturn(const Block& statements) {
  // Reachability plays no part, so the order of the visit does not matter.
  pending_.clear();
  pending_.push_back(&statements);
  while (!pending_.empty()) {
    const Block* block = pending_.back();
    pending_.pop_back();
    for (const L<Statement>& statement : *block) {
      if (std::holds_alternative<SReturn>(statement.unL.node)) return true;
      if (const SIf* branches = std::get_if<SIf>(&statement.unL.node)) {
        pending_.push_back(&branches->thenBranch);
        pending_.push_back(&branches->elseBranch);
      }
    }
  }
  return false;
}

ControlFlow BodyWalker::checkStatements(ControlFlow flow, const Block& statements,
                                        std::vector<ParseError>& errors) {
  stack_.clear();
  stack_.push_back(Frame{&statements, 0, flow, Frame::Open::None, {}});

  while (true) {
    Frame& frame = stack_.back();

    if (frame.next == frame.block->size()) {
      // A block is done: hand its flow to the then/else statement that opened
      // it, or finish when it was the list we were given.
      const ControlFlow done = frame.flow;
      stack_.pop_back();
      if (stack_.empty()) return done;
      Frame& parent = stack_.back();
      if (parent.open == Frame::Open::Then) {
        const SIf& branches = std::get<SIf>((*parent.block)[parent.next].unL.node);
        parent.thenFlow = done;
        parent.open = Frame::Open::Else;
        stack_.push_back(Frame{&branches.elseBranch, 0, parent.flow, Frame::Open::None, {}});
      } else {
        parent.flow = joinBranches(parent.thenFlow, done);
        parent.open = Frame::Open::None;
        ++parent.next;
      }
      continue;
    }

    const L<Statement>& statement = (*frame.block)[frame.next];
    prefetchCallAhead(*frame.block, frame.next);
    // An unreachable statement still changes the flow like any other.
    if (frame.flow.alwaysReturn) {
      errors.push_back(checker_message::unreachable(statement.pos));
    }
    if (const SCall* call = std::get_if<SCall>(&statement.unL.node)) {
      if (!isKnownName(env_, call->name)) {
        errors.push_back(checker_message::notDeclared(statement.pos, call->name));
      }
      frame.flow.alwaysCall = true;
      ++frame.next;
    } else if (std::holds_alternative<SReturn>(statement.unL.node)) {
      frame.flow.alwaysReturn = true;
      ++frame.next;
    } else {
      const SIf& branches = std::get<SIf>(statement.unL.node);
      if (!frame.flow.alwaysCall) {
        errors.push_back(checker_message::noCallResult(statement.pos));
      }
      frame.open = Frame::Open::Then;
      stack_.push_back(Frame{&branches.thenBranch, 0, frame.flow, Frame::Open::None, {}});
    }
  }
}

}  // namespace dodar
