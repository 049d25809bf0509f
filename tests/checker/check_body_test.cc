// Checker tests of single state bodies: which statements are unreachable,
// which then/else statements lack a call result, which calls do not resolve,
// and in which order and how often those errors come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/control_flow.h"
#include "checker/env.h"
#include "tests/checker/tree_builder.h"

namespace dodar::test {
namespace {

// Runs the checker over small hand-built bodies and compares the errors it finds, with their
// positions, texts and order. `checkBody` wraps a body in `main`, adds two states that it may call
// and hands the program to `checkProgram`; the cases come from one table. A second table calls
// `BodyWalker::checkBody` directly and looks at the control flow it returns rather than at errors.
// Two facts are followed through the statements: whether a call has left a result, and whether
// control has ended by a return.
const std::string kNoReturn = "State 'main' contains no return statement, it is an infinite loop.";
const std::string kUnreachable = "Unreachable statement";
const std::string kNoCallResult = "There is no call result for then/else statement.";

std::string notDeclared(const std::string& name) { return "State '" + name + "' not declared."; }

/// The errors of `main { body }` (at line 1) in a program that also declares
/// the states `a` and `b`, each of which only returns.
std::vector<Found> checkBody(const Statements& body) {
  std::vector<L<StateDecl>> list;
  list.push_back(state(1, "main", body));
  // Lines from 100 on keep these two states apart from the body's lines, so an error in them could
  // not be mistaken for one in `main`; each has a return and so adds no error.
  list.push_back(state(100, "a", {ret(101, 5)}));
  list.push_back(state(102, "b", {ret(103, 5)}));
  const Program built = program(list);
  return summarize(checkProgram(kSource, built));
}

struct BodyCase {
  const char* behaviour;
  Statements body;
  // Compared in order and as a whole, so a missing, extra or repeated error fails the case. An
  // error about the state itself stands at 1, 1, where `main` is declared.
  std::vector<Found> expected;
};

std::vector<BodyCase> bodyCases() {
  return {
      {"a call then a return is fine", {call(2, 5, "a"), ret(3, 5)}, {}},
      {"a lone return needs no call, and false returns like true", {ret(2, 5, false)}, {}},
      {"a body of only a call never returns", {call(2, 5, "move_left")}, {{1, 1, kNoReturn}}},
      {"an empty body never returns", {}, {{1, 1, kNoReturn}}},
      {"a return deep in an else-branch counts",
       {call(2, 5, "a"), then(3, 5, {call(3, 12, "a")}, {then(4, 12, {}, {ret(5, 9)})})},
       {}},
      {"a then/else first, returning in both branches, lacks only a call result",
       {then(2, 5, {ret(2, 12)}, {ret(2, 30)})},
       {{2, 5, kNoCallResult}}},
      {"every statement after a return is unreachable, in order",
       {call(2, 5, "a"), ret(3, 5), call(4, 5, "b"), ret(5, 5)},
       {{4, 5, kUnreachable}, {5, 5, kUnreachable}}},
      {"returning in both branches makes what follows unreachable",
       {call(2, 5, "a"), then(3, 5, {ret(3, 12)}, {ret(3, 30)}), call(4, 5, "b")},
       {{4, 5, kUnreachable}}},
      {"returning in one branch leaves what follows reachable",
       {call(2, 5, "a"), then(3, 5, {ret(3, 12)}), call(4, 5, "b"), ret(5, 5)},
       {}},
      {"the else-branch starts from the flow before the then/else, not after the then-branch",
       {call(2, 5, "a"), then(3, 5, {ret(3, 12)}, {call(4, 12, "b")}), ret(5, 5)},
       {}},
      {"the else-branch starts without the then-branch's call result",
       {then(2, 5, {call(3, 9, "a"), ret(4, 9)}, {then(6, 9, {ret(6, 16)})})},
       {{2, 5, kNoCallResult}, {6, 9, kNoCallResult}}},
      {"inside unreachable code: the then/else first, then its then- and else-branch",
       {call(2, 5, "a"), ret(3, 5), then(4, 5, {call(5, 9, "b")}, {ret(7, 9)})},
       {{4, 5, kUnreachable}, {5, 9, kUnreachable}, {7, 9, kUnreachable}}},
      {"a call in one branch gives a call result after the then/else",
       {then(2, 5, {call(2, 12, "a")}, {ret(2, 30)}), then(3, 5, {ret(3, 12)}, {ret(3, 30)})},
       {{2, 5, kNoCallResult}}},
      {"a nested then/else starts from its outer statement's flow, outer error first",
       {then(2, 5, {then(3, 9, {ret(3, 16)})}), ret(5, 5)},
       {{2, 5, kNoCallResult}, {3, 9, kNoCallResult}}},
      {"a nested then/else inherits the call result from before its outer statement",
       {call(2, 5, "a"), then(3, 5, {then(4, 9, {ret(4, 16)})}), ret(6, 5)},
       {}},
      {"a return after both branches returned is unreachable",
       {call(2, 5, "a"), then(3, 5, {ret(3, 12)}, {ret(3, 30)}), ret(4, 5)},
       {{4, 5, kUnreachable}}},
      {"returning in nested branches of both sides makes what follows unreachable",
       {call(2, 5, "a"), then(3, 5, {then(4, 9, {ret(4, 16)}, {ret(4, 34)})}, {ret(5, 12)}),
        call(6, 5, "b")},
       {{6, 5, kUnreachable}}},
      {"a then/else with empty branches changes no flow but still needs a call result",
       {then(2, 5, {}), ret(3, 5)},
       {{2, 5, kNoCallResult}}},
      {"an unreachable then/else: unreachable first, then no call result, then its branches",
       {ret(2, 5), then(3, 5, {ret(3, 12)}, {ret(3, 30)})},
       {{3, 5, kUnreachable}, {3, 5, kNoCallResult}, {3, 12, kUnreachable}, {3, 30, kUnreachable}}},
      {"an unreachable call still gives a call result",
       {ret(2, 5), call(3, 5, "a"), then(4, 5, {})},
       {{3, 5, kUnreachable}, {4, 5, kUnreachable}}},
      {"an unreachable undeclared call: unreachable first, then not declared",
       {ret(2, 5), call(3, 5, "nowhere")},
       {{3, 5, kUnreachable}, {3, 5, notDeclared("nowhere")}}},
      {"an undeclared name inside a then-branch inside an else-branch",
       {call(2, 5, "a"), then(3, 5, {ret(3, 12)}, {then(4, 9, {call(5, 13, "deep")})}), ret(7, 5)},
       {{5, 13, notDeclared("deep")}}},
      {"errors come statement, then-branch, else-branch, then the statements after",
       {call(2, 5, "x0"),
        then(3, 5, {then(4, 9, {call(5, 13, "x1")}, {call(6, 13, "x2")}), call(7, 9, "x3")},
             {call(8, 9, "x4")}),
        call(9, 5, "x5"), ret(10, 5)},
       {{2, 5, notDeclared("x0")},
        {5, 13, notDeclared("x1")},
        {6, 13, notDeclared("x2")},
        {7, 9, notDeclared("x3")},
        {8, 9, notDeclared("x4")},
        {9, 5, notDeclared("x5")}}},
      {"every builtin name resolves without a state of that name",
       {call(2, 5, "move_left"), call(3, 5, "move_right"), call(4, 5, "pick_up_left"),
        call(5, 5, "pick_up_right"), call(6, 5, "put_down_left"), call(7, 5, "put_down_right"),
        call(8, 5, "if_empty_left"), call(9, 5, "if_empty_right"), call(10, 5, "if_tilt_left"),
        call(11, 5, "if_tilt_right"), call(12, 5, "remember"), call(13, 5, "recall"),
        call(14, 5, "trace"), ret(15, 5)},
       {}},
      {"builtin names are case-sensitive",
       {call(2, 5, "Trace"), call(3, 5, "move_Left"), ret(4, 5)},
       {{2, 5, notDeclared("Trace")}, {3, 5, notDeclared("move_Left")}}},
  };
}

TEST(CheckBody, TableOfBodies) {
  for (BodyCase& c : bodyCases()) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(checkBody(std::move(c.body)), c.expected);
  }
}

struct FlowCase {
  const char* behaviour;
  // The first flag says that a call result exists, the second that control has ended by a return;
  // `{}` is a start with neither.
  ControlFlow incoming;
  Statements statements;
  ControlFlow expected;
};

// The flow that `BodyWalker::checkBody` hands back, which the C generator's
// guarantees rest on as much as the errors do.
TEST(CheckStatements, FlowAfterStatements) {
  // In the fourth case only the then-branch calls and only the else-branch returns: the first flag
  // becomes true, the second stays false. In the fifth neither branch calls and both return, which
  // gives the reverse.
  FlowCase cases[] = {
      {"an empty list keeps the incoming flow", {true, true}, {}, {true, true}},
      {"a call gives a result", {}, {call(1, 1, "trace")}, {true, false}},
      {"a return ends control and keeps the result flag", {true, false}, {ret(1, 1)}, {true, true}},
      {"one calling branch gives a result; one returning branch is not enough",
       {},
       {then(1, 1, {call(1, 8, "trace")}, {ret(1, 20)})},
       {true, false}},
      {"both branches returning end control",
       {},
       {then(1, 1, {ret(1, 8)}, {ret(1, 20)})},
       {false, true}},
      {"branches start from the incoming flow", {true, true}, {then(1, 1, {}, {})}, {true, true}},
  };
  for (FlowCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const Program body = program(state(1, "s", c.statements));
    // Calls are resolved against this table, so it is built from the same program before the walk.
    const Env env = buildEnv(body);
    // Filled but not compared: the cases that start with a then/else and no call result do report
    // errors, and here the flow alone counts.
    std::vector<ParseError> errors;
    NodeList::Cursor at = body.nodes().begin();
    // The walk moves `at` through the program's nodes, and the next check demands that it has read
    // them to the end.
    EXPECT_EQ(BodyWalker(env).checkBody(body, at, errors, c.incoming).flow, c.expected);
    EXPECT_TRUE(at == body.nodes().end());
  }
}

}  // namespace
}  // namespace dodar::test
