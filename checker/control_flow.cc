// The control-flow analysis, one loop over a body's nodes. The flow runs on
// through the statements; a then statement pushes the flow before it, from
// which its else-branch starts again, and its EndIf joins the two branches.
// Nodes come in source order, so the errors come in source order too: a
// statement's own errors, then those of its then-branch, of its else-branch,
// and of the statements after it.
#include "checker/control_flow.h"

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

BodyOutcome BodyWalker::checkBody(const Program& program, NodeList::Cursor& at,
                                  std::vector<ParseError>& errors, ControlFlow flow) {
  return checkBody(
      program, at, [&errors](ParseError&& error) { errors.push_back(std::move(error)); }, flow);
}

bool BodyWalker::holdsReturn(NodeList::Cursor at) {
  for (++at; at->kind != NodeKind::EndState; ++at) {
    if (at->kind == NodeKind::Return) return true;
  }
  return false;
}

BodyOutcome BodyWalker::checkBody(const Program& program, NodeList::Cursor& at,
                                  const std::function<void(ParseError&&)>& report,
                                  ControlFlow flow) {
  bool anyReturn = false;
  open_.clear();
  for (++at;; ++at) {
    const Node& node = *at;
    switch (node.kind) {
      case NodeKind::Call:
      case NodeKind::Return:
      case NodeKind::Then:
        // An unreachable statement still changes the flow like any other.
        if (flow.alwaysReturn) report(checker_message::unreachable(program.pos(node)));
        break;
      default: break;
    }
    switch (node.kind) {
      case NodeKind::Call:
        if (!isKnownName(env_, node.name())) {
          report(checker_message::notDeclared(program.pos(node), node.name()));
        }
        flow.alwaysCall = true;
        break;
      case NodeKind::Return:
        flow.alwaysReturn = true;
        anyReturn = true;
        break;
      case NodeKind::Then:
        if (!flow.alwaysCall) report(checker_message::noCallResult(program.pos(node)));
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
      case NodeKind::EndState: ++at; return {flow, anyReturn};
      case NodeKind::State: break;
    }
  }
}

}  // namespace dodar
