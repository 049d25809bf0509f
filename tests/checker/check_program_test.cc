// Checker tests at the level of whole programs: the state table (duplicates,
// the required main), name resolution, and the order of errors across
// declarations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/builtins.h"
#include "base/diagnostic.h"
#include "checker/checker.h"
#include "tests/checker/tree_builder.h"

namespace dodar::test {
namespace {

// Checks whole programs: which errors `checkProgram` reports about declarations and names, and in
// which order. Programs are built from lists of states with made-up line and column numbers,
// checked, and reduced by `summarize` to position and text for comparison. `declarations` returns
// its argument unchanged; it gives a braced list its vector type, so that the lambdas in the table
// have the return type that `build` wants. The cases fix one order: declarations as listed, in
// each one the errors of its name, then the missing return, then the body's, and a missing `main`
// last.
std::vector<L<StateDecl>> declarations(std::vector<L<StateDecl>> list) { return list; }

// Two declarations of main, an unreachable builtin call, a then/else before
// any call and an undeclared name: the four errors come per declaration, in
// statement order.
Program fourErrorExample() {
  return program(declarations({
      state(1, "main", {call(2, 5, "look"), ret(3, 5), call(4, 5, "move_left")}),
      state(6, "look", {then(7, 5, {ret(7, 12)}), call(8, 5, "nowhere")}),
      state(10, "main", {ret(11, 5, false)}),
  }));
}

TEST(CheckProgram, FourErrorExampleInDeclarationAndStatementOrder) {
  const Program built = fourErrorExample();
  EXPECT_EQ(summarize(checkProgram(kSource, built)),
            (std::vector<Found>{
                {4, 5, "Unreachable statement"},
                {7, 5, "There is no call result for then/else statement."},
                {8, 5, "State 'nowhere' not declared."},
                {10, 1,
                 "State 'main' already declared,\n"
                 "previous declaration at \"prog.kog\" (line 1, column 1)"},
            }));
}

TEST(CheckProgram, DuplicateErrorReportsOnTwoIndentedLines) {
  const Program built = fourErrorExample();
  const std::vector<ParseError> errors = checkProgram(kSource, built);
  // Fatal, because `errors[3]` is read next.
  ASSERT_EQ(errors.size(), 4u);
  // The text's own line feed must not break the indentation: both of its lines get four spaces.
  EXPECT_EQ(formatReport(errors[3]),
            "prog.kog:10:1: error:    \n"
            "    State 'main' already declared,\n"
            "    previous declaration at \"prog.kog\" (line 1, column 1)\n"
            "\n");
}

struct ProgramCase {
  const char* behaviour;
  // A plain function pointer, to which a lambda without captures converts. The trees are thus
  // built when the test runs the case, not when the table is initialised.
  std::vector<L<StateDecl>> (*build)();
  std::vector<Found> expected;
};

const ProgramCase kProgramCases[] = {
    {"an empty program lacks only main",
     [] { return declarations({}); },
     {{1, 1, "State 'main' not declared."}}},
    {"every repeat of a name names the first declaration",
     [] {
       return declarations({state(1, "a", {ret(2, 5)}), state(5, "a", {ret(6, 5)}),
                            state(9, "a", {ret(10, 5)}), state(12, "main", {ret(13, 5)})});
     },
     {{5, 1,
       "State 'a' already declared,\nprevious declaration at \"prog.kog\" (line 1, column 1)"},
      {9, 1,
       "State 'a' already declared,\nprevious declaration at \"prog.kog\" (line 1, column 1)"}}},
    {"a repeat at the very position of the first is a duplicate too",
     [] {
       // Past the largest column every declaration on a line stands at the
       // same position; the two are told apart by their texts.
       static const std::string first = "a";
       // A second object, and not the same literal again, since equal literals may share one
       // address. Both are static so that their characters outlive the lambda that builds the
       // tree.
       static const std::string second = "a";
       return declarations({state(1, first, {ret(1, 5)}), state(1, second, {ret(1, 5)}),
                            state(2, "main", {ret(3, 5)})});
     },
     {{1, 1,
       "State 'a' already declared,\nprevious declaration at \"prog.kog\" (line 1, column 1)"}}},
    {"a repeated main is a duplicate but main exists",
     [] {
       return declarations({state(1, "main", {ret(2, 5)}), state(4, "main", {ret(5, 5)})});
     },
     {{4, 1,
       "State 'main' already declared,\nprevious declaration at \"prog.kog\" (line 1, column 1)"}}},
    {"names are case-sensitive: Main is not main, and stands at line 1, column 1",
     [] { return declarations({state(3, "Main", {ret(4, 5)})}); },
     {{1, 1, "State 'main' not declared."}}},
    {"missing main comes after the errors of the last body",
     [] { return declarations({state(2, "walk", {call(3, 5, "nowhere")})}); },
     {{2, 1, "State 'walk' contains no return statement, it is an infinite loop."},
      {3, 5, "State 'nowhere' not declared."},
      {1, 1, "State 'main' not declared."}}},
    {"a repeated declaration gets duplicate, no-return, then body errors before the next "
     "declaration",
     [] {
       // The empty then-branch and the call contain no return, so the repeat gets the
       // infinite-loop error as well. Its body is checked like any other, though the name is
       // already taken.
       return declarations({
           state(1, "main", {ret(2, 5)}),
           state(4, "main", {then(5, 5, {}), call(6, 5, "x")}),
           state(8, "next", {call(9, 5, "y"), ret(10, 5)}),
       });
     },
     {{4, 1,
       "State 'main' already declared,\nprevious declaration at \"prog.kog\" (line 1, column 1)"},
      {4, 1, "State 'main' contains no return statement, it is an infinite loop."},
      {5, 5, "There is no call result for then/else statement."},
      {6, 5, "State 'x' not declared."},
      {9, 5, "State 'y' not declared."}}},
    {"a state may call itself, main, and states declared later",
     [] {
       // Calls are looked up among all declarations, so `main` can call later before that one is
       // declared, and a state calling itself is no error for the checker.
       return declarations({
           state(1, "main", {call(2, 5, "main"), call(3, 5, "later"), ret(4, 5)}),
           state(6, "later", {call(7, 5, "later"), ret(8, 5)}),
       });
     },
     {}},
    {"a state may not bear a builtin name, but calling the builtin is fine",
     [] {
       return declarations({
           state(1, "remember", {ret(2, 5)}),
           state(4, "main", {call(5, 5, "remember"), ret(6, 5)}),
       });
     },
     {{1, 1, "State 'remember' has the name of a builtin operation."}}},
    {"names that C cannot take come right after the duplicate error, before the body's",
     [] {
       return declarations({
           state(1, "main", {call(2, 5, "END"), ret(3, 5)}),
           state(5, "END", {ret(6, 5)}),
           state(8, "END", {call(9, 5, "nowhere")}),
           state(11, "caf\xc3\xa9", {ret(12, 5)}),
           state(14, "trace", {then(15, 5, {})}),
       });
     },
     {{5, 1, "State 'END' has a name that the generated C code reserves."},
      {8, 1,
       "State 'END' already declared,\nprevious declaration at \"prog.kog\" (line 5, column 1)"},
      {8, 1, "State 'END' has a name that the generated C code reserves."},
      {8, 1, "State 'END' contains no return statement, it is an infinite loop."},
      {9, 5, "State 'nowhere' not declared."},
      {11, 1, "State 'caf\xc3\xa9' has a name with a character outside ASCII."},
      {14, 1, "State 'trace' has the name of a builtin operation."},
      {14, 1, "State 'trace' contains no return statement, it is an infinite loop."},
      {15, 5, "There is no call result for then/else statement."}}},
    {"every builtin name, the three runtime names and any byte above 127 are refused; "
     "other spellings are free",
     [] {
       std::vector<L<StateDecl>> list;
       int line = 1;
       // Each name's line is its place in this list: 14 is BEGIN and 16 the name with the byte
       // 0x80. From 18 on the names are allowed. A new name in the middle shifts the expected
       // lines after it, and without `main` in the list the error about its absence would be
       // added.
       for (const char* name : {"move_left",
                                "move_right",
                                "pick_up_left",
                                "pick_up_right",
                                "put_down_left",
                                "put_down_right",
                                "if_empty_left",
                                "if_empty_right",
                                "if_tilt_left",
                                "if_tilt_right",
                                "remember",
                                "recall",
                                "trace",
                                "BEGIN",
                                "FORWARD",
                                "x\x80",
                                "\xff",
                                "Trace",
                                "begin",
                                "BEGIN_",
                                "ZEVAREV_STATE_BEGIN",
                                "_",
                                "main"}) {
         list.push_back(state(line, name, {ret(line, 20)}));
         ++line;
       }
       return list;
     },
     {{1, 1, "State 'move_left' has the name of a builtin operation."},
      {2, 1, "State 'move_right' has the name of a builtin operation."},
      {3, 1, "State 'pick_up_left' has the name of a builtin operation."},
      {4, 1, "State 'pick_up_right' has the name of a builtin operation."},
      {5, 1, "State 'put_down_left' has the name of a builtin operation."},
      {6, 1, "State 'put_down_right' has the name of a builtin operation."},
      {7, 1, "State 'if_empty_left' has the name of a builtin operation."},
      {8, 1, "State 'if_empty_right' has the name of a builtin operation."},
      {9, 1, "State 'if_tilt_left' has the name of a builtin operation."},
      {10, 1, "State 'if_tilt_right' has the name of a builtin operation."},
      {11, 1, "State 'remember' has the name of a builtin operation."},
      {12, 1, "State 'recall' has the name of a builtin operation."},
      {13, 1, "State 'trace' has the name of a builtin operation."},
      {14, 1, "State 'BEGIN' has a name that the generated C code reserves."},
      {15, 1, "State 'FORWARD' has a name that the generated C code reserves."},
      {16, 1, "State 'x\x80' has a name with a character outside ASCII."},
      {17, 1, "State '\xff' has a name with a character outside ASCII."}}},
    {"only whole, exact names resolve",
     [] {
       // One name is a beginning of `main` and the other an extension of it, so a lookup by prefix
       // in either direction would fail here.
       return declarations({
           state(1, "main", {call(2, 5, "mai"), call(3, 5, "main2"), ret(4, 5)}),
       });
     },
     {{2, 5, "State 'mai' not declared."}, {3, 5, "State 'main2' not declared."}}},
};

TEST(CheckProgram, TableOfPrograms) {
  for (const ProgramCase& c : kProgramCases) {
    SCOPED_TRACE(c.behaviour);
    const Program built = program(c.build());
    EXPECT_EQ(summarize(checkProgram(kSource, built)), c.expected);
  }
}

// Whatever row the table of operations gains, a state cannot take its name.
TEST(CheckProgram, EveryOperationOfTheTableIsRefusedAsAStateName) {
  for (const std::string_view name : builtinNames) {
    SCOPED_TRACE(name);
    // `main` is present and both states return, so the refused name is the sole error to expect.
    const Program built =
        program(declarations({state(1, "main", {ret(1, 20)}), state(2, name, {ret(2, 20)})}));
    EXPECT_EQ(
        summarize(checkProgram(kSource, built)),
        (std::vector<Found>{
            {2, 1, "State '" + std::string(name) + "' has the name of a builtin operation."}}));
  }
}

// With no declaration to take a position from, the error must get its source name from the
// argument. The size check is fatal because `errors[0]` is read after it.
TEST(CheckProgram, MissingMainCarriesTheGivenSourceName) {
  const std::string otherSource = "dir/other file.kog";
  const Program program;
  const std::vector<ParseError> errors = checkProgram(otherSource, program);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(showSourcePos(errors[0].position()), "\"dir/other file.kog\" (line 1, column 1)");
}

}  // namespace
}  // namespace dodar::test
