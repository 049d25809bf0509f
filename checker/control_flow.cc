// The control-flow analysis, one loop over a body's nodes. The flow runs on
// through the statements; a then statement pushes the flow before it, from
// which its else-branch starts again, and its EndIf joins the two branches.
// Nodes come in source order, so the errors come in source order too: a
// statement's own errors, then those of its then-branch, of its else-branch,
// and of the statements after it.
#include "checker/control_flow.h"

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

bool containsReturn(const Program& program, size_t state) {
  const NodeList& nodes = program.nodes();
  for (size_t at = state + 1; nodes[at].kind != NodeKind::EndState; ++at) {
    if (nodes[at].kind == NodeKind::Return) return true;
  }
  return false;
}

void BodyWalker::prefetchCallAhead(const NodeList& nodes, size_t index) const {
  // Far enough ahead for the read to arrive in time, near enough that most
  // calls get their turn.
  constexpr size_t kAhead = 8;
  if (nodes.size() - index <= kAhead) return;
  const Node& ahead = nodes[index + kAhead];
  if (ahead.kind == NodeKind::Call && !isBuiltinName(ahead.name())) {
    env_.envFunctions.prefetch(ahead.name());
  }
}

ControlFlow BodyWalker::checkBody(const Program& program, size_t state,
                                  std::vector<ParseError>& errors, ControlFlow flow) {
  const NodeList& nodes = program.nodes();
  open_.clear();
  for (size_t at = state + 1;; ++at) {
    const Node& node = nodes[at];
    prefetchCallAhead(nodes, at);
    switch (node.kind) {
      case NodeKind::Call:
      case NodeKind::Return:
      case NodeKind::Then:
        // An unreachable statement still changes the flow like any other.
        if (flow.alwaysReturn) errors.push_back(checker_message::unreachable(program.pos(node)));
        break;
      default:
        break;
    }
    switch (node.kind) {
      case NodeKind::Call:
        if (!isKnownName(env_, node.name())) {
          errors.push_back(checker_message::notDeclared(program.pos(node), node.name()));
        }
        flow.alwaysCall = true;
        break;
      case NodeKind::Return:
        flow.alwaysReturn = true;
        break;
      case NodeKind::Then:
        if (!flow.alwaysCall) errors.push_back(checker_message::noCallResult(program.pos(node)));
        open_.push_back({flow, {}});
        break;
      case NodeKind::Else:
        open_.back().thenFlow = flow;
        flow = open_.back().before;
        break;
      case NodeKind::EndIf:
        flow = joinBranches(open_.back().thenFlow, flow);
        open_.pop_back();
        break;
      case NodeKind::EndState:
        return flow;
      case NodeKind::State:
        break;
    }
  }
}

}  // namespace dodar
