// Generated simulators, compiled by gcc under dodar's options with warnings
// as errors and run on given input: their standard output, standard error
// and exit status must match exactly. Cases about reading input, about
// dumps at the strip's ends and about endless loops also run in a build
// checked by the address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "frontend/parser.h"
#include "tests/backend/c_file_text.h"
#include "tests/backend/compile_and_run.h"
#include "tests/backend/program_builder.h"

namespace dodar {
namespace {

using test::call;
using test::program;
using test::ret;
using test::state;
using test::Statements;
using test::then;
using namespace std::string_literals;

/// One execution of a simulator and everything it must leave behind.
struct SimulatorRun {
  std::string input;
  std::string out;
  std::string err = "";
  int status = 0;
  std::vector<std::string> args = {};
  /// Set for runs that limit the address space; the sanitizers need a huge one.
  std::optional<uint64_t> addressSpace = std::nullopt;
  /// Where standard output goes instead of `out` (see ProcessLimits).
  std::optional<std::string> stdoutTarget = std::nullopt;
  bool stdinClosed = false;
  /// Runs with ZEVAREV_TRACE=1, the step trace on standard error.
  bool traced = false;
  /// Where standard error goes instead of `err` (see ProcessLimits).
  std::optional<std::string> stderrTarget = std::nullopt;
};

struct SimulatorCase {
  std::string name;
  std::function<Program()> build;
  std::vector<SimulatorRun> runs;
  bool alsoSanitized = false;
};

std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

/// A run-time error report: the line, the message and the dump.
std::string failure(int line, const std::string& message, const std::string& dump) {
  return "\nError on line " + std::to_string(line) + ": " + message +
         "\nThe world looks like this:\n  " + dump + "\n";
}

std::string trace(int line, const std::string& dump) {
  return "  at line " + std::to_string(line) + ": " + dump + "\n";
}

/// Standard input reaches the simulator in pieces of at most this many bytes
/// (a line, or part of a longer one); a number or word may span two pieces.
constexpr int kPiece = 1023;

/// `head`, then blanks, then `word` starting `before` bytes ahead of the end
/// of the first piece, then `tail`, all on one line.
std::string acrossPieces(std::string_view head, std::string_view word, int before,
                         std::string_view tail) {
  const size_t blanks = static_cast<size_t>(kPiece - before) - head.size();
  return std::string(head) + std::string(blanks, ' ') + std::string(word) + std::string(tail);
}

const std::string kUsage =
    "This is a ZEVAREV simulator, compiled with dodar\nIt accepts input from stdin.\n";
const std::string kNothing = "left is empty, right is empty, world = ";

Program returnAtOnce() { return program({state(1, "main", {ret(2, true)})}); }

/// The program of examples/<name>.kog; its text lives as long as the test.
Program example(const std::string& name) {
  static std::vector<std::unique_ptr<std::string>> texts;
  static const std::string sourceName = "robot.kog";
  std::ifstream in(std::string(DODAR_EXAMPLES) + "/" + name + ".kog", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  texts.push_back(std::make_unique<std::string>(text.str()));
  auto parsed = parseProgram(sourceName, *texts.back());
  if (!std::holds_alternative<Program>(parsed)) throw std::runtime_error("cannot parse " + name);
  return std::get<Program>(std::move(parsed));
}

/// Walks right to the empty cell after the row starting at cell 0, then
/// left to the empty cell before it, and returns there.
Program sweepOnce() {
  return program({
      state(1, "main", {call(2, "to_right_end"), call(3, "to_left_end"), ret(4, true)}),
      state(6, "to_right_end",
            {call(7, "move_right"), call(8, "pick_up_left"), call(9, "if_empty_left"),
             then(10, {ret(11, true)}), call(12, "put_down_left")}),
      state(14, "to_left_end",
            {call(15, "move_left"), call(16, "pick_up_left"), call(17, "if_empty_left"),
             then(18, {ret(19, true)}), call(20, "put_down_left")}),
  });
}

/// "1 n" and the n rocks n, n - 1, ..., 1; and the sorted row.
std::string reversedRocks(int n) {
  std::string text = "1 " + std::to_string(n);
  for (int rock = n; rock >= 1; --rock) text += " " + std::to_string(rock);
  return text;
}

std::string sortedRow(int n) {
  std::string text;
  for (int rock = 1; rock <= n; ++rock) text += (rock > 1 ? " " : "") + std::to_string(rock);
  return text + "\n";
}

/// Walks in one direction until it leaves the strip; only the empty-else
/// path repeats the body, so the checker accepts it.
Program walk(std::string_view move) {
  return program(
      {state(1, "main", {call(2, move), call(3, "if_empty_left"), then(4, {}, {ret(6, true)})})});
}

/// The step trace of `walk` on a world of one rock: moves in `direction`
/// until the robot stands one cell beyond the strip, 502 cells away.
std::string walkTrace(std::string_view move, int direction) {
  std::string text = "zevarev-trace 2\nrun 1 size 1 world 5\n";
  int step = 0;
  for (int pos = direction;; pos += direction) {
    text +=
        std::to_string(++step) + " L2 " + std::string(move) + " pos=" + std::to_string(pos) + "\n";
    if (pos == -502 || pos == 502) break;
    text += std::to_string(++step) + " L3 if_empty_left true\n";
  }
  return text + "error L2 Robot has moved out of signal range.\n";
}

/// `walk` with the step trace on until it leaves the strip: the trace and
/// the report whose world line is `world`. Also run sanitized.
SimulatorCase stepTraceCase(std::string name, std::string move, int direction,
                            const std::string& world) {
  SimulatorRun run{"1 1 5", "",
                   walkTrace(move, direction) +
                       failure(2, "Robot has moved out of signal range.", kNothing + world),
                   1};
  run.traced = true;
  return {std::move(name), [move] { return walk(move); }, {run}, true};
}

std::vector<SimulatorCase> cases() {
  return {
      {"InputAndOutputOfWorlds",
       returnAtOnce,
       {
           // Leading and trailing empty cells are not shown.
           {"1 5 0 4 0 0 9", "4 - - 9\n"},
           {"1\n3\t0 0 0\n", "\n"},
           // A size of 0 or less runs nothing; the next world follows.
           {"4 0 2 1 0 -3 1 -7", "1\n-7\n"},
           {"0 1 2", ""},
           {"-2", ""},
           // Numbers are read as "%d" reads them; what follows stays unread.
           {"1 +2 007 -0", "7\n"},
           {"1 2 4 5x", "4 5\n"},
           {"1 2 2147483647 -2147483648", "2147483647 -2147483648\n"},
           // Empty input, or only white space, holds no run.
           {"", ""},
           {" \n\t\r\n ", ""},
           // Numbers and white space go on across the pieces of a long line,
           // and the input may end right after a full piece.
           {acrossPieces("1 3", "123456", 3, " 7 8\n"), "123456 7 8\n"},
           {acrossPieces("1 3", "-1", 1, "2 3 4"), "-12 3 4\n"},
           {acrossPieces("1 1", "5", 1, ""), "5\n"},
           {repeat(" ", 3 * kPiece) + "1 1 5", "5\n"},
           {"1 2 " + repeat("0", 2 * kPiece) + "7 8", "7 8\n"},
           {"2 -559038737 1 5", "ZEVAREV simulator compiled with dodar\n5\n"},
           // Any argument: the usage, and no input is read.
           {"1 1 1", "", kUsage, 1, {"x"}},
           {"1 1 1", "", kUsage, 1, {"", "y"}},
       },
       true},
      {"InputErrors",
       returnAtOnce,
       {
           {"3 1 5", "5\n", "Input error: expected the size of world 2, found end of input\n", 1},
           {"x", "", "Input error: expected the number of runs, found \"x\"\n", 1},
           {"2 1 5x 1 3", "5\n", "Input error: expected the size of world 2, found \"x\"\n", 1},
           {"1 3 4 5", "", "Input error: expected cell 3 of world 1, found end of input\n", 1},
           {"1 -", "", "Input error: expected the size of world 1, found \"-\"\n", 1},
           {"1 1 +x 7", "", "Input error: expected cell 1 of world 1, found \"+x\"\n", 1},
           {"1 1 \"a\\\x01\xe9 5", "",
            "Input error: expected cell 1 of world 1, found \"\\\"a\\\\\\001\\351\"\n", 1},
           // A '\0' is a character of the word like any other, also as the
           // last byte of a line or of the input.
           {"1 2 5 \0\0"s, "", "Input error: expected cell 2 of world 1, found \"\\000\\000\"\n",
            1},
           {"1 2 5 x\0\n6"s, "", "Input error: expected cell 2 of world 1, found \"x\\000\"\n", 1},
           {"1 2 5\0\n"s, "", "Input error: expected cell 2 of world 1, found \"\\000\"\n", 1},
           // An offending word that spans pieces is shown from its start.
           {acrossPieces("1 1", "+", 1, "x\0\xff y"s), "",
            "Input error: expected cell 1 of world 1, found \"+x\\000\\377\"\n", 1},
           {acrossPieces("1 1", "2147483648", 4, " 7"), "",
            "Input error: expected cell 1 of world 1, found 2147483648, which is out of range\n",
            1},
           {acrossPieces("1", "-" + repeat("w", 60), 20, ""), "",
            "Input error: expected the size of world 1, found \"-" + repeat("w", 39) + "\"...\n",
            1},
           {"1 1 " + repeat("9", 3 * kPiece), "",
            "Input error: expected cell 1 of world 1, found " + repeat("9", 40) +
                "..., which is out of range\n",
            1},
           {"1 " + repeat("w", 45), "",
            "Input error: expected the size of world 1, found \"" + repeat("w", 40) + "\"...\n", 1},
           {"1 2147483648", "",
            "Input error: expected the size of world 1, found 2147483648, which is out of range\n",
            1},
           {"1 1 -2147483649", "",
            "Input error: expected cell 1 of world 1, found -2147483649, which is out of range\n",
            1},
           {repeat("9", 50), "",
            "Input error: expected the number of runs, found " + repeat("9", 40) +
                "..., which is out of range\n",
            1},
           // The strip of 1000 + 3 n cells must fit in an int.
           {"2 1 1 715827550", "1\n", "Input error: world 2 is too large (715827550 cells)\n", 1},
       },
       true},
      // Output that cannot be written and input that cannot be read are
      // reported, never taken for success or for the end of the input.
      {"LostOutputAndReadErrors",
       returnAtOnce,
       {
           {"2 1 5 1 6",
            "",
            "Output error: standard output could not be written\n",
            1,
            {},
            std::nullopt,
            "/dev/full"},
           {"1 -559038737",
            "",
            "Output error: standard output could not be written\n",
            1,
            {},
            std::nullopt,
            "/dev/full"},
           {"1 1 5",
            "",
            "Output error: standard output could not be written\n",
            1,
            {},
            std::nullopt,
            "closed"},
           {"", "", "", 0, {}, std::nullopt, "/dev/full"},
           {"1 1 5",
            "",
            "Input error: expected the number of runs, found a read error\n",
            1,
            {},
            std::nullopt,
            std::nullopt,
            true},
           // A step trace that cannot be written ends the program with status
           // 1 too, after the worlds printed before: found at the end, at the
           // next line of the trace after the end of the first run, and at once
           // in a long line that fills the trace's buffer.
           {"1 1 5", "5\n", "", 1, {}, std::nullopt, std::nullopt, false, true, "/dev/full"},
           {"2 1 5 1 6", "5\n", "", 1, {}, std::nullopt, std::nullopt, false, true, "/dev/full"},
           {"2 1 5 100000" + repeat(" 7", 100000),
            "5\n",
            "",
            1,
            {},
            std::nullopt,
            std::nullopt,
            false,
            true,
            "/dev/full"},
       },
       true},
      // A run that comes back to a kept configuration is stopped at the call
      // that repeats it; the world before it stays printed.
      {"EndlessLoopIsStopped",
       [] {
         return program(
             {state(1, "main",
                    {call(2, "pick_up_left"), call(3, "if_empty_left"), then(4, {ret(4, true)}),
                     call(5, "put_down_left"), call(6, "move_right"), call(7, "move_left")})});
       },
       {
           {"2\n3 0 4 5\n2 5 6\n", "4 5\n",
            failure(5, "Robot is caught in an endless loop.",
                    "left holds 5, right is empty, world = <->6"),
            1},
       },
       true},
      // The same call with the same world, reached from two other states, is
      // not a repetition; a keep deep in the stack is compared afterwards.
      {"OtherWaitingStatesAreNoLoop",
       [] {
         return program({
             state(1, "main",
                   {call(2, "a"), call(3, "b"), call(4, "if_empty_left"), then(5, {ret(5, true)})}),
             state(7, "a", {call(8, "c"), ret(9, true)}),
             state(11, "b", {call(12, "c"), ret(13, true)}),
             state(15, "c", {call(16, "if_empty_left"), call(17, "trace"), ret(18, true)}),
         });
       },
       {
           {"1 1 5", "5\n", trace(17, kNothing + "<5>") + trace(17, kNothing + "<5>")},
       },
       true},
      // Long runs that end are never taken for endless loops.
      {"LongFiniteRunsAreNoLoops",
       sweepOnce,
       {
           {"1 1000000" + repeat(" 1", 1000000), repeat("1 ", 999999) + "1\n"},
       }},
      {"LongBubbleSortIsNoLoop",
       [] { return example("bubble_sort"); },
       {
           {reversedRocks(1500), sortedRow(1500)},
       }},
      {"FailedAllocationIsAnInputError",
       returnAtOnce,
       {
           {"1 200000000",
            "",
            "Input error: world 1 is too large (200000000 cells)\n",
            1,
            {},
            uint64_t{256} << 20},
       }},
      // Every position of the strip is reachable: 500 + n cells beyond either
      // end of the input. The dump shows the robot one cell outside.
      {"MoveOutOfRangeLeft",
       [] { return walk("move_left"); },
       {
           {"1 1 5", "",
            failure(2, "Robot has moved out of signal range.",
                    kNothing + "<->-" + repeat(" -", 500) + " 5"),
            1},
           {"2 3 0 5 0 1 1", "",
            failure(2, "Robot has moved out of signal range.",
                    kNothing + "<->-" + repeat(" -", 503) + " 5"),
            1},
       },
       true},
      // The step trace follows the robot to either end of the strip and one
      // cell beyond, where there is no cell to compare.
      stepTraceCase("StepTraceToTheStripsLeftEnd", "move_left", -1,
                    "<->-" + repeat(" -", 500) + " 5"),
      stepTraceCase("StepTraceToTheStripsRightEnd", "move_right", 1,
                    " 5" + repeat(" -", 501) + "<->"),
      {"MoveOutOfRangeRight",
       [] { return walk("move_right"); },
       {
           {"1 1 5", "",
            failure(2, "Robot has moved out of signal range.",
                    kNothing + " 5" + repeat(" -", 501) + "<->"),
            1},
           {"1 3 0 5 0", "",
            failure(2, "Robot has moved out of signal range.",
                    kNothing + " 5" + repeat(" -", 504) + "<->"),
            1},
       },
       true},
      {"PickUpWithFullGripper",
       [] {
         return program(
             {state(1, "main",
                    {call(2, "pick_up_left"), call(3, "pick_up_left"), call(4, "pick_up_right"),
                     call(5, "pick_up_right"), ret(6, true)})});
       },
       {
           // Picking up from an empty cell leaves the gripper empty; the
           // worlds printed before the failure stay printed.
           {"2 2 0 3 1 7", "3\n",
            failure(3, "The left gripper already holds something.",
                    "left holds 7, right is empty, world = <->"),
            1},
           {"1 1 0", "\n"},
       }},
      {"PickUpWithFullRightGripper",
       [] {
         return program({state(
             1, "main", {call(2, "pick_up_right"), call(3, "pick_up_right"), ret(4, true)})});
       },
       {
           {"1 1 -4", "",
            failure(3, "The right gripper already holds something.",
                    "left is empty, right holds -4, world = <->"),
            1},
       }},
      {"PutDownOntoRock",
       [] {
         return program({state(1, "main", {call(2, "put_down_left"), ret(3, true)})});
       },
       {
           {"1 1 3", "", failure(2, "The ground already contains rocks.", kNothing + "<3>"), 1},
           {"1 2 0 3", "3\n"},
           // A world printed before the error was lost: both are reported.
           {"2 2 0 3 1 3",
            "",
            failure(2, "The ground already contains rocks.", kNothing + "<3>") +
                "Output error: standard output could not be written\n",
            1,
            {},
            std::nullopt,
            "/dev/full"},
       }},
      {"RockCarriedOutsideTheInputIsPrinted",
       [] {
         return program({state(1, "main",
                               {call(2, "pick_up_left"), call(3, "move_left"), call(4, "move_left"),
                                call(5, "put_down_left"), ret(6, true)})});
       },
       {
           {"1 2 4 6", "4 - - 6\n"},
       }},
      {"RockCarriedPastTheRightEndIsPrinted",
       [] {
         return program(
             {state(1, "main",
                    {call(2, "pick_up_left"), call(3, "move_right"), call(4, "move_right"),
                     call(5, "move_right"), call(6, "put_down_left"), ret(7, true)})});
       },
       {
           {"1 2 4 6", "6 - 4\n"},
       }},
      // The remembered value survives calls between states, is forgotten at
      // the next run, and traces show it.
      {"RememberedValueLivesForOneRun",
       [] {
         return program({
             state(1, "main",
                   {call(2, "pick_up_left"), call(3, "if_empty_left"),
                    then(4, {call(5, "trace"), call(6, "recall"), ret(7, true)},
                         {call(9, "remember"), call(10, "helper"), ret(11, false)})}),
             state(14, "helper", {call(15, "recall"), call(16, "trace"), ret(17, true)}),
         });
       },
       {
           {"2 1 4 1 0", "\n",
            trace(16, "left holds 4, right is empty, remembered false, world = <->") +
                trace(5, kNothing + "<->") +
                failure(6, "There is no remembered value", kNothing + "<->"),
            1},
       }},
      {"RememberAfterMoveStoresTrue",
       [] {
         return program({state(1, "main",
                               {call(2, "move_right"), call(3, "remember"),
                                then(4, {call(5, "trace"), ret(6, true)}, {ret(8, false)})})});
       },
       {
           {"1 1 5", "5\n",
            trace(5, "left is empty, right is empty, remembered true, world =  5<->")},
       }},
      {"RememberWithoutCallResult",
       [] {
         return program({state(1, "main", {call(2, "remember"), ret(3, true)})});
       },
       {
           {"1 1 5", "", failure(2, "There is no call result to remember.", kNothing + "<5>"), 1},
       }},
      {"RecallWithoutRememberedValue",
       [] {
         return program({state(1, "main", {call(2, "recall"), ret(3, true)})});
       },
       {
           {"1 1 5", "", failure(2, "There is no remembered value", kNothing + "<5>"), 1},
       }},
      // Only a program that the checker rejects reaches a then/else statement
      // without a call result: every call yields a boolean or fails itself.
      {"ThenElseWithoutCallResult",
       [] { return program({state(1, "main", {then(2, {ret(3, true)}, {ret(5, false)})})}); },
       {
           {"1 1 5", "",
            failure(2, "There is no call result for then/else statement", kNothing + "<5>"), 1},
       }},
      {"DirectRecursion",
       [] {
         return program({state(1, "main", {call(2, "main"), ret(3, true)})});
       },
       {
           {"1 1 5", "", failure(1, "Recursion is not possible", kNothing + "<5>"), 1},
       }},
      {"IndirectRecursionFailsOnTheDeclarationLine",
       [] {
         return program({
             state(1, "main", {call(2, "a"), ret(3, true)}),
             state(5, "a", {call(6, "b"), ret(7, true)}),
             state(9, "b", {call(10, "move_right"), call(11, "a"), ret(12, true)}),
         });
       },
       {
           {"1 1 5", "", failure(5, "Recursion is not possible", kNothing + " 5<->"), 1},
       }},
      // Every path through main calls main first: gcc, which cannot know that
      // the run ends there, must not warn of infinite recursion.
      {"StateThatCallsItselfFirstCompilesWithoutWarning",
       [] {
         return program({state(1, "main", {call(2, "main"), ret(3, true)})});
       },
       {
           {"1 1 5", "", failure(1, "Recursion is not possible", kNothing + "<5>"), 1},
       }},
      {"SameStateTwiceInARow",
       [] {
         return program({
             state(1, "main", {call(2, "step"), call(3, "step"), call(4, "trace"), ret(5, true)}),
             state(7, "step", {call(8, "move_right"), ret(9, true)}),
         });
       },
       {
           {"1 1 5", "5\n", trace(4, kNothing + " 5 -<->")},
       }},
      {"TiltAndEmptyTestsCompareGrippers",
       [] {
         return program(
             {state(1, "main",
                    {call(2, "pick_up_left"), call(3, "move_right"), call(4, "pick_up_right"),
                     call(5, "if_tilt_left"), call(6, "remember"), call(7, "trace"),
                     call(8, "if_tilt_right"), call(9, "remember"), call(10, "trace"),
                     call(11, "if_empty_left"), call(12, "remember"), call(13, "trace"),
                     call(14, "put_down_right"), call(15, "if_empty_right"), call(16, "remember"),
                     call(17, "trace"), ret(18, true)})});
       },
       {
           {"1 2 3 5", "5\n",
            trace(7, "left holds 3, right holds 5, remembered false, world = <->") +
                trace(10, "left holds 3, right holds 5, remembered true, world = <->") +
                trace(13, "left holds 3, right holds 5, remembered false, world = <->") +
                trace(17, "left holds 3, right is empty, remembered true, world = <5>")},
           // Rock numbers compare as numbers; an empty gripper counts as 0.
           {"1 2 -2 0", "\n",
            trace(7, "left holds -2, right is empty, remembered false, world = <->") +
                trace(10, "left holds -2, right is empty, remembered true, world = <->") +
                trace(13, "left holds -2, right is empty, remembered false, world = <->") +
                trace(17, "left holds -2, right is empty, remembered true, world = <->")},
       }},
      // States may bear the names of the runtime's own functions and
      // variables, and a state need not be called or read a call result.
      {"StatesNamedLikeRuntimeInternals",
       [] {
         return program({
             state(1, "main", {call(2, "die"), call(3, "pos"), ret(4, true)}),
             state(6, "die", {ret(7, false)}),
             state(9, "pos", {call(10, "last_result"), ret(11, true)}),
             state(13, "last_result",
                   {call(14, "recursion_guard"), then(15, {ret(16, true)}, {ret(18, false)})}),
             state(20, "recursion_guard", {call(21, "put_down_left"), ret(22, true)}),
             state(24, "EMPTY", {ret(25, true)}),
             state(26, "world", {call(27, "move_left"), ret(28, true)}),
         });
       },
       {
           {"1 1 5", "", failure(21, "The ground already contains rocks.", kNothing + "<5>"), 1},
       }},
      // A thousand nested then statements: the text grows with the square of
      // the depth, and gcc must still take it without a warning.
      {"ThousandNestedThenStatements",
       [] {
         constexpr int kDepth = 1000;
         Statements inner = {call(2 * kDepth + 2, "trace"), ret(2 * kDepth + 3, true)};
         for (int level = kDepth; level >= 1; --level) {
           Statements outer;
           outer.push_back(call(2 * level, "if_empty_left"));
           outer.push_back(then(2 * level + 1, inner));
           inner = std::move(outer);
         }
         return program(state(1, "main", inner));
       },
       {
           {"1 1 5", "5\n", trace(2002, kNothing + "<5>")},
       }},
  };
}

void PrintTo(const SimulatorCase& simulatorCase, std::ostream* out) { *out << simulatorCase.name; }

/// Compiles the case's program with `options` added to the driver's and
/// checks every run.
void compileAndCheck(const SimulatorCase& simulatorCase, const std::vector<std::string>& options) {
  test::TempDir dir;
  const std::string cText = test::renderCFile("robot.kog", simulatorCase.build());
  const test::CompiledProgram compiled = test::compileC(dir, "robot", cText, options);
  ASSERT_TRUE(compiled.ok) << compiled.diagnostics.substr(0, 4000);
  for (const SimulatorRun& run : simulatorCase.runs) {
    std::vector<std::string> argv = {compiled.executable};
    argv.insert(argv.end(), run.args.begin(), run.args.end());
    // The simulator inherits the variable; the test program runs one
    // process at a time.
    if (run.traced) setenv("ZEVAREV_TRACE", "1", 1);
    const test::ProcessResult result = test::runProcess(
        argv, run.input, dir,
        test::ProcessLimits{run.addressSpace, run.stdoutTarget, run.stderrTarget, run.stdinClosed});
    unsetenv("ZEVAREV_TRACE");
    SCOPED_TRACE("input: " + run.input.substr(0, 200));
    EXPECT_EQ(result.out, run.out);
    EXPECT_EQ(result.err, run.err);
    EXPECT_EQ(result.exitStatus, run.status);
  }
}

/// The cases marked for the sanitizers, without runs that limit the address
/// space (the sanitizers reserve far more of it than any limit allows).
std::vector<SimulatorCase> sanitizedCases() {
  std::vector<SimulatorCase> selected;
  for (SimulatorCase& simulatorCase : cases()) {
    if (!simulatorCase.alsoSanitized) continue;
    std::erase_if(simulatorCase.runs,
                  [](const SimulatorRun& run) { return run.addressSpace.has_value(); });
    selected.push_back(std::move(simulatorCase));
  }
  return selected;
}

std::string caseName(const ::testing::TestParamInfo<SimulatorCase>& info) {
  return info.param.name;
}

class SimulatorTest : public ::testing::TestWithParam<SimulatorCase> {};

TEST_P(SimulatorTest, BehavesExactly) { compileAndCheck(GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(Programs, SimulatorTest, ::testing::ValuesIn(cases()), caseName);

class SanitizedSimulatorTest : public ::testing::TestWithParam<SimulatorCase> {};

TEST_P(SanitizedSimulatorTest, BehavesExactly) {
  compileAndCheck(GetParam(), test::sanitizerOptions());
}

INSTANTIATE_TEST_SUITE_P(Programs, SanitizedSimulatorTest, ::testing::ValuesIn(sanitizedCases()),
                         caseName);

// A run stopped from outside keeps the worlds printed before it: standard
// output, a file here, is flushed once the run has made 2^24 calls.
TEST(SimulatorFlushTest, LongRunKilledFromOutsideKeepsEarlierWorlds) {
  test::TempDir dir;
  const test::CompiledProgram compiled =
      test::compileC(dir, "robot", test::renderCFile("robot.kog", example("bubble_sort")));
  ASSERT_TRUE(compiled.ok) << compiled.diagnostics.substr(0, 4000);
  // Sorting 30,000 reversed rocks takes billions of calls.
  std::string input = "2 2 4 5 " + reversedRocks(30000).substr(2);
  const test::ProcessResult result =
      test::runProcess({"timeout", "-s", "KILL", "3", compiled.executable}, input, dir);
  EXPECT_NE(result.exitStatus, 0);
  EXPECT_EQ(result.out, "4 5\n");
}

// The largest world that fits makes a strip of exactly INT_MAX cells; the
// dump after a move off its right end shows the robot one cell beyond, at
// index INT_MAX, and must stop there. The strip itself is never read for that
// cell, so a harness sets the simulator's variables instead of reading a
// world of 715,827,549 cells.
TEST(SimulatorPreludeTest, DumpBeyondTheLargestStripEnds) {
  test::TempDir dir;
  const std::string harness = "#define main simulator_main\n#include \"" +
                              std::string(DODAR_PRELUDE_SOURCE) + "\"\n#undef main\n" + R"(
ZEVAREV_STATE_BEGIN(ZEVAREV_STATE_main)
ZEVAREV_RETURN(1);
ZEVAREV_STATE_END()
int main(void)
{
    int cell = 0;
    size = 715827549;
    alloc_size = 1000 + 3 * size;
    alloc_offset = (alloc_size - size) / 2;
    alloc_world = &cell;
    rock_low = 1;
    rock_high = 0;
    pos = alloc_size - alloc_offset;
    print_world(stdout, 1);
    return 0;
}
)";
  // Without optimisation the loop is compiled as written, so that the
  // sanitizer sees any step past INT_MAX.
  std::vector<std::string> options = test::sanitizerOptions();
  options.push_back("-O0");
  const test::CompiledProgram compiled = test::compileC(dir, "harness", harness, options);
  ASSERT_TRUE(compiled.ok) << compiled.diagnostics.substr(0, 4000);
  const test::ProcessResult result =
      test::runProcess({"timeout", "10", compiled.executable}, "", dir);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "<->\n");
  EXPECT_EQ(result.err, "");
}

TEST(SimulatorPreludeTest, CompilesOnItsOwnWithoutWarnings) {
  test::TempDir dir;
  std::vector<std::string> argv = {"gcc", "-fsyntax-only", "-Werror", "-DZEVAREV_SHOW_WARNINGS",
                                   DODAR_PRELUDE_SOURCE};
  argv.insert(argv.end(), test::driverGccOptions().begin(), test::driverGccOptions().end());
  const test::ProcessResult gcc = test::runProcess(argv, "", dir);
  EXPECT_EQ(gcc.exitStatus, 0);
  EXPECT_EQ(gcc.out + gcc.err, "");
}

}  // namespace
}  // namespace dodar
