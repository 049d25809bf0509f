// Checker tests at sizes a recursive or quadratic checker would not survive:
// a million nested then statements and a hundred thousand states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/checker.h"
#include "tests/checker/tree_builder.h"

namespace dodar::test {
namespace {

constexpr int kDepth = 1'000'000;
constexpr int kMiddle = kDepth / 2;

// `main` is: call move_left; then nested kDepth deep (each then statement at
// line `level + 2`, column `level + 1`), whose innermost branch holds
// `call deepNowhere; return true;`; the then statement at level kMiddle has an
// else-branch `call midNowhere;`, the outermost one an else-branch
// `call elseNowhere;`; after the nest `call afterNowhere; return true;`.
// Built from the innermost level outwards, so no step recurses.
Program deeplyNestedProgram() {
  const int innerLine = kDepth + 2;
  Statements inner{call(innerLine, 1, "deepNowhere"), ret(innerLine, 20)};
  for (int level = kDepth; level >= 1; --level) {
    Statements elseBranch;
    if (level == kMiddle) elseBranch.push_back(call(innerLine + 1, 1, "midNowhere"));
    if (level == 1) elseBranch.push_back(call(innerLine + 2, 1, "elseNowhere"));
    Statements outer;
    outer.push_back(then(level + 1, level + 1, inner, elseBranch));
    inner = std::move(outer);
  }
  Statements body{call(1, 14, "move_left")};
  body.push_back(inner.front());
  body.push_back(call(innerLine + 3, 1, "afterNowhere"));
  body.push_back(ret(innerLine + 4, 1));
  std::vector<L<StateDecl>> list;
  list.push_back(state(1, "main", body));
  return program(list);
}

TEST(CheckScale, MillionNestedThenStatementsKeepDepthFirstOrder) {
  const Program built = deeplyNestedProgram();
  const int innerLine = kDepth + 2;
  // The innermost branch comes before the middle else-branch, which comes
  // before the outer else-branch; the statement after the nest is reachable
  // because no level returns in both branches.
  EXPECT_EQ(summarize(checkProgram(kSource, built)),
            (std::vector<Found>{
                {innerLine, 1, "State 'deepNowhere' not declared."},
                {innerLine + 1, 1, "State 'midNowhere' not declared."},
                {innerLine + 2, 1, "State 'elseNowhere' not declared."},
                {innerLine + 3, 1, "State 'afterNowhere' not declared."},
            }));
}

TEST(CheckScale, HundredThousandStatesResolveAndRepeat) {
  constexpr int kStates = 100'000;
  // Names are viewed by the tree, so their storage must not move.
  std::vector<std::string> names;
  names.reserve(kStates + 1);
  for (int i = 0; i <= kStates; ++i) names.push_back(std::string("s").append(std::to_string(i)));

  // State i (line i + 1) calls state i + 1; the last one calls a name that is
  // never declared. Then main, and repeats of s0 and of the middle state.
  std::vector<L<StateDecl>> list;
  for (int i = 0; i < kStates; ++i) {
    list.push_back(state(i + 1, names[i], {call(i + 1, 20, names[i + 1]), ret(i + 1, 40)}));
  }
  list.push_back(state(kStates + 1, "main", {call(kStates + 1, 20, "s0"), ret(kStates + 1, 40)}));
  list.push_back(state(kStates + 2, names[0], {ret(kStates + 2, 20)}));
  list.push_back(state(kStates + 3, names[kStates / 2], {ret(kStates + 3, 20)}));
  const Program built = program(list);

  EXPECT_EQ(summarize(checkProgram(kSource, built)),
            (std::vector<Found>{
                {kStates, 20, "State 's100000' not declared."},
                {kStates + 2, 1,
                 "State 's0' already declared,\n"
                 "previous declaration at \"prog.kog\" (line 1, column 1)"},
                {kStates + 3, 1,
                 "State 's50000' already declared,\n"
                 "previous declaration at \"prog.kog\" (line 50001, column 1)"},
            }));
}

}  // namespace
}  // namespace dodar::test
