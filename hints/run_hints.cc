// The hints to run-time errors, from what the simulator noted when the
// error stopped it (RunErrorFacts): where the robot stood and what it held,
// the rocks of the strip, the chain of states of a recursion, the earlier
// call of an endless loop, and what an input error expected and found.
#include <algorithm>
#include <string>

#include "hints/hints.h"

namespace dodar {

using Kind = DiagnosticKind;

// The table is built on the first call and lives until the program ends, so the reference stays
// good. runHintFor() does not read it: a new kind of error needs a row here and also a case there,
// or in inputHint() for an error of the input.
const std::vector<RunHintRule>& runHintRules() {
  static const std::vector<RunHintRule> rules = {
      {Kind::OutOfSignalRange, "a walk to the right that never finds a gap"},
      {Kind::LeftGripperFull, "pick_up_left twice without putting down"},
      {Kind::RightGripperFull, "pick_up_right twice without putting down"},
      {Kind::GroundFull, "put_down_left onto a rock"},
      {Kind::NothingToRemember, "remember as a state's first call"},
      {Kind::NothingRemembered, "recall before any remember"},
      {Kind::Recursion, "a state that calls itself"},
      {Kind::EndlessLoop, "move_right, move_left, again and again"},
      {Kind::CallLimit, "a run longer than --max-calls"},
      {Kind::RunsExpected, "the number of worlds left out, or not a number"},
      {Kind::SizeExpected, "a world's size left out, or more worlds told than given"},
      {Kind::CellExpected, "fewer cells than the world's size"},
      {Kind::WorldTooLarge, "a world's size far larger than meant"},
  };
  return rules;
}

namespace {

/// What every input hint ends with: what the input must look like.
constexpr std::string_view kInputShape =
    "The input is the number of worlds first, then each world: its size (the number of its "
    "cells), then its cells, one number each, 0 for an empty cell. `1 3 5 0 2` is one world "
    "of 3 cells.";

/// "1 world follows", "3 worlds follow".
std::string worldsFollow(int runs) {
  // Only 1 takes the singular; 0 gives "0 worlds follow".
  return std::to_string(runs) + (runs == 1 ? " world follows" : " worlds follow");
}

/// The hint to an input error: what the input must look like, and where it
/// went otherwise, with the world and cell numbers of its line.
std::optional<std::string> inputHint(const RunErrorFacts& facts) {
  using Input = RunErrorFacts::InputError;
  // The caller must have checked that `facts.input` is set, as runHintFor() does.
  const Input& input = *facts.input;
  // The leading space lets the shape follow a full stop directly. `found`, below, is a clause
  // without a capital or a full stop, made to stand after "and" or "of them"; its test for `-`
  // must come before the one for any other word, which would match too.
  const std::string shape = " " + std::string(kInputShape);
  // A "-" is how the output shows an empty cell, and is often copied from it.
  const std::string found =
      input.found == Input::Found::kEnd         ? "the input ended"
      : input.found == Input::Found::kReadError ? "the input could not be read"
      : input.found == Input::Found::kWord && input.word == "-"
          ? "the input had `-`, which is how the output shows an empty cell: in the input an "
            "empty cell is 0"
      : input.found == Input::Found::kWord ? "the input had a word that is no whole number"
                                           : "the input had a number too large";
  // Worlds are counted from 1. As an example for `counted`, the input `2 1 5 3 0` is read as 2
  // worlds: world 1 of size 1 holding 5, then world 2 of size 3 with one cell, where the input
  // ends. That is in a later world, so the sentence about the first number is added.
  const std::string worldName = "world " + std::to_string(input.world);
  // Ended in a later world: the first number may be no count of worlds but
  // a world's size or cell, with the count left out.
  const std::string counted =
      input.found == Input::Found::kEnd && input.world > 1
          ? " The first number of the input, " + std::to_string(input.runs) + ", says " +
                worldsFollow(input.runs) +
                ": if the input has no number of worlds before its worlds, its first number "
                "was taken for it."
          : "";
  switch (facts.kind) {
    case Kind::RunsExpected:
      return "the first number of the input says how many worlds follow, and " + found + "." +
             shape;
    case Kind::SizeExpected:
      // This must come before the wider test below, which holds for world 1 as well.
      if (input.found == Input::Found::kEnd && input.world == 1) {
        // One number and nothing after it: a cell, most likely, without the
        // count of worlds and the size before it.
        return "the input held only one number, taken as the number of worlds, and ended "
               "before world 1 began. If it was meant as a cell, the number of worlds and the "
               "world's size come before the cells." +
               shape;
      }
      // The input ended where a later world's size was due: `2 1 5` promises 2 worlds and ends
      // after the only cell of world 1. The text explains the first number itself, so `counted` is
      // not added to it.
      if (input.found == Input::Found::kEnd) {
        return "the first number of the input, " + std::to_string(input.runs) + ", says " +
               worldsFollow(input.runs) + ", and the input ended where " + worldName +
               " should begin. If the input has no number of worlds before its worlds, its "
               "first number was taken for it." +
               shape;
      }
      // What is left is a size that was there but could not be used: a word, a number too large,
      // or a failed read.
      return worldName + " begins with its size, and " + found + "." + shape;
    // `input.cell` is the number of the cell that was due, counted from 1, so one less had been
    // read. With size 3 and cell 2 the text says that 3 cells must follow, and "after 1 of them
    // the input ended".
    case Kind::CellExpected: {
      const std::string size = std::to_string(facts.worldSize);
      return worldName + " has size " + size + ", so " + size +
             (facts.worldSize == 1 ? " cell" : " cells") + " must follow its size; after " +
             std::to_string(input.cell - 1) + " of them " + found + "." + counted + shape;
    }
    // The size was read well here, so `found` has nothing to tell and is left out.
    case Kind::WorldTooLarge:
      return worldName + " would have " + std::to_string(facts.worldSize) +
             " cells, more than the simulator can hold: is its size the number you meant?" + shape;
    default: break;
  }
  // A kind without a case of its own still gets the description of the input, here without the
  // leading space since nothing stands before it.
  return shape.substr(1);
}

/// Where the rocks lay when the robot left the strip, as seen from it.
std::string rocksSeen(const RunErrorFacts& facts) {
  // Each sentence returned here ends with a space, because runHintFor() puts another one straight
  // after it.
  if (!facts.rocks) return "There is no rock on the strip at all. ";
  // The pair holds the cells at the two ends of the rocks. When they are the same, a single cell
  // is named instead of a range.
  const auto [first, last] = *facts.rocks;
  const std::string cells = first == last
                                ? "cell " + std::to_string(first)
                                : "cells " + std::to_string(first) + " to " + std::to_string(last);
  // The direction is worked out from the place alone: with rocks on cells 0 to 4, a robot on cell
  // -506 must have gone left past them, and one on cell 510 right.
  if (facts.robot < first) {
    return "It walked left, and the rocks are on the other side: " + cells + ". ";
  }
  if (facts.robot > last) {
    return "It walked right, and the rocks are on the other side: " + cells + ". ";
  }
  // With the robot between the two ends there is no other side to speak of. The empty string
  // leaves no gap in the caller's text.
  return "";
}

/// "the `return true;` on line 13".
std::string returnOnLine(const RunErrorFacts::Loop::Return& unrun) {
  // The explicit std::string starts the chain, since two plain character arrays cannot be joined
  // with `+`.
  return std::string("the `return ") + (unrun.value ? "true" : "false") + ";` on line " +
         std::to_string(unrun.line);
}

/// The hint to an endless loop whose one round the run watched: which
/// tests got the same answer every time in it and which returns that kept
/// from running, and what to change. It tells only what ran in the round,
/// which repeats for ever.
std::string loopHint(const RunErrorFacts& facts, const RunErrorFacts::Loop& loop) {
  using Return = RunErrorFacts::Loop::Return;
  // A line of 0 or less means that no line is known for the earlier call, and the words about it
  // are dropped.
  std::string text =
      "at call " + std::to_string(facts.earlierCall) +
      (facts.earlierLine > 0 ? ", on line " + std::to_string(facts.earlierLine) : "") +
      ", the robot stood exactly as now (the same cells, place, grippers and call "
      "about to run), so from there it repeats the same calls for ever";
  // `loop.tests` lists tests with a single answer throughout the round, while those that answered
  // both ways are only counted. Both numbers are needed to say that nothing was tested; when some
  // test went both ways, neither sentence below is true and none is added.
  const bool tested = !loop.tests.empty() || loop.testsBothWays > 0;
  if (!tested) {
    text += ", and nothing in them tests anything, so nothing can end it";
  } else if (loop.testsBothWays == 0) {
    text += ", and each test in them gets the same answer every time";
  }
  // The clauses are gathered first and joined at the end, so that the separators do not depend on
  // which of the three sources below gave any.
  std::vector<std::string> told;
  for (const RunErrorFacts::Loop::Test& test : loop.tests) {
    std::string said = "the `then` on line " + std::to_string(test.line) + " always gets " +
                       (test.answer ? "true" : "false");
    // A return belongs to a test when it carries the line of that test's `then`. The pointers go
    // into `loop.returns`, which must not change while they are in use.
    std::vector<const Return*> kept;
    for (const Return& unrun : loop.returns) {
      if (unrun.testLine == test.line) kept.push_back(&unrun);
    }
    // One return gives ", so A", two give ", so A and B", three give ", so A, B and C". The verb
    // after them follows the same count.
    for (size_t i = 0; i < kept.size(); ++i) {
      said += (i == 0 ? ", so " : i + 1 == kept.size() ? " and " : ", ") + returnOnLine(*kept[i]);
    }
    if (!kept.empty()) said += kept.size() == 1 ? " never runs" : " never run";
    told.push_back(std::move(said));
  }
  // Returns that no listed test accounts for are told on their own, with the name of their state,
  // as no `then` has been named to place them. Those told above are skipped, so none appears
  // twice.
  for (const Return& unrun : loop.returns) {
    const bool byATest = std::any_of(loop.tests.begin(), loop.tests.end(),
                                     [&](const auto& test) { return test.line == unrun.testLine; });
    if (!byATest) told.push_back(returnOnLine(unrun) + " of `" + unrun.state + "` never runs");
  }
  // The lists may have been cut short, and the counts of what was left out keep the text from
  // sounding complete.
  if (loop.testsLeftOut > 0 || loop.returnsLeftOut > 0) told.emplace_back("and more like these");
  // The first clause follows a colon and the others a semicolon. With nothing gathered, the
  // sentence simply ends.
  for (size_t i = 0; i < told.size(); ++i) text += (i == 0 ? ": " : "; ") + told[i];
  text += ".";
  // The closing advice depends on what was seen: a test with one answer must be given something
  // new to find, and a loop without tests needs one. When the only tests went both ways, neither
  // piece of advice would fit and the text ends here.
  if (!loop.tests.empty()) {
    // The singular needs one listed test and none left out; otherwise "that test" would hide the
    // others.
    const bool one = loop.tests.size() == 1 && loop.testsLeftOut == 0;
    text += std::string(" Something the robot does in the loop must change what ") +
            (one ? "that test finds" : "those tests find") +
            " (for example, move on to the next cell before testing again), or " +
            (one ? "the test" : "a test") + " must ask about something else.";
  } else if (!tested) {
    text +=
        " A state ends only at a `return`: test something that changes as the robot works, "
        "with a `then` that returns when it finds the end.";
  }
  return text;
}

}  // namespace

std::optional<std::string> runHintFor(const RunErrorFacts& facts) {
  // Errors of the input are answered first, from their own facts. Without those facts such a
  // report goes on to the switch, which has no case for its kind, and gets no hint.
  if (kindInfo(facts.kind).stage == DiagnosticStage::Input && facts.input) return inputHint(facts);
  // Rock number 0 stands for no rock, both in a gripper and on a cell.
  const auto holding = [](int rock) {
    return rock == 0 ? std::string("nothing") : "rock " + std::to_string(rock);
  };
  const std::string where = "cell " + std::to_string(facts.robot);
  switch (facts.kind) {
    // The bounds are 500 plus the world's size below cell 0, and as much beyond cell size - 1. For
    // a world of 5 cells that is -505 to 509, since 4 + 505 = 509. They repeat the limit that the
    // simulator applies, so the two must be changed together.
    case Kind::OutOfSignalRange:
      return "the robot stepped onto " + where +
             ", beyond the ground it can reach: for a world of " + std::to_string(facts.worldSize) +
             " cells, cells " + std::to_string(-(500 + facts.worldSize)) + " to " +
             std::to_string(499 + 2 * facts.worldSize) + ". " + rocksSeen(facts) +
             "A walk that looks for something needs a way to stop when it never finds it.";
    // Both grippers share one text; `left` picks the word and the rock that go together.
    case Kind::LeftGripperFull:
    case Kind::RightGripperFull: {
      const bool left = facts.kind == Kind::LeftGripperFull;
      return std::string("the ") + (left ? "left" : "right") + " gripper held " +
             holding(left ? facts.left : facts.right) + " when the robot, on " + where +
             ", tried to pick up with it again. A gripper holds one rock: put it down first, or " +
             "use the other gripper.";
    }
    // A missing cell is read as 0 and told as "nothing", so the optional is never opened while
    // empty.
    case Kind::GroundFull:
      return where + " already holds " + holding(facts.cell.value_or(0)) +
             ", and a cell holds one rock at most: the robot must stand on an empty cell to put "
             "a rock down. Its grippers held " +
             holding(facts.left) + " (left) and " + holding(facts.right) + " (right).";
    case Kind::NothingToRemember:
      return "`remember` keeps the result of the call just before it in the same state, and "
             "this state had made no call yet.";
    case Kind::NothingRemembered:
      return "`recall` gives back what `remember` kept, and nothing had been remembered yet in "
             "this run (each world starts with nothing remembered).";
    // `facts.states` runs from the outermost state to the one called again, which therefore stands
    // in it twice, the last time at the end: `main → search → main`.
    case Kind::Recursion: {
      std::string chain;
      for (const std::string& state : facts.states)
        chain += (chain.empty() ? "" : " \u2192 ") + state;
      // back() may not be used on an empty list, so a neutral wording stands in for the name.
      const std::string again = facts.states.empty() ? "a state" : "`" + facts.states.back() + "`";
      std::string text = (chain.empty() ? "" : chain + ": ") + again +
                         " was called while it was still running. A state cannot call itself, "
                         "not even through other states";
      // A known line goes with a known chain: `callLine` may be above 0 only when `states` is not
      // empty, because back() is used here without a further test.
      const std::string call = facts.callLine > 0 ? "`call " + facts.states.back() + ";` on line " +
                                                        std::to_string(facts.callLine)
                                                  : "the call of " + again;
      // `n` is unsigned, so each test of its size must come before the subtraction, which would
      // otherwise wrap round to a huge index.
      const size_t n = facts.states.size();
      if (n >= 2 && facts.states[n - 2] == facts.states.back()) {
        // The state called itself, to do its work once more.
        return text + ": " + call + " is not needed. Leave it out: the body of " + again +
               " starts again by itself after its last statement, until a `return` runs.";
      }
      // In `main → search → main` the entry two before the last is `main` again. The text then
      // tells `search` to return, as `main` is still waiting for it.
      if (n >= 3 && facts.states[n - 3] == facts.states.back()) {
        // The state called the state that called it, to go back there.
        return text + ": to go back to " + again + ", `" + facts.states[n - 2] +
               "` returns. Write `return true;` (or `return false;`) in place of " + call + ": " +
               again + " goes on after its own call of `" + facts.states[n - 2] + "`.";
      }
      // Longer rings end here, such as `main → a → b → main`, where no single call can be named as
      // the one to replace.
      return text +
             "; to do something again and again, let a state's body repeat (it does, "
             "until a `return` runs), and to go back to a state that is waiting, return.";
    }
    case Kind::EndlessLoop:
      // Call 0 means that no earlier call was noted. Every text below is built on that call, so
      // there is no hint without it.
      if (facts.earlierCall == 0) return std::nullopt;
      // The watched round allows the fuller text; without it only the repeated situation itself
      // can be told.
      if (facts.loop) return loopHint(facts, *facts.loop);
      return "at call " + std::to_string(facts.earlierCall) +
             (facts.earlierLine > 0 ? ", on line " + std::to_string(facts.earlierLine) : "") +
             ", the robot stood exactly as now: the same cells, the same place, the same "
             "grippers and the same call about to run. From there it can only do the same "
             "again, for ever (in the trace, step " +
             std::to_string(facts.earlierCall) + " shows the same situation as the last step).";
    case Kind::CallLimit:
      return "the run made as many calls as it may. If it should end, look for a loop that "
             "never meets its `return`; if it is only long, allow more calls (--max-calls).";
    // No hint is a valid answer, and the caller must be ready for it.
    default: return std::nullopt;
  }
}

// This answers a different case from inputHint(): the worlds were read as told, and something was
// still left behind them. `left` quotes what came next and adds "and more" when it was not the
// last.
std::string inputLeftHintFor(const InputLeftFacts& facts) {
  const std::string left = "`" + facts.left + "`" + (facts.more ? " and more" : "");
  const std::string shape = " " + std::string(kInputShape);
  // A first number of 0 or less asks for no world, so there is no last world to describe and the
  // text below would make no sense. For `0 3 5 0 2` everything from the `3` on is left over.
  if (facts.runs <= 0) {
    return "the first number of the input, " + std::to_string(facts.runs) +
           ", says how many worlds follow: none, so nothing ran, and what came after it (" + left +
           ") was never read. If those numbers are a world, the number of worlds comes before "
           "them." +
           shape;
  }
  // The last world has the number of worlds as its own number, as they are counted from 1.
  const std::string last = "world " + std::to_string(facts.runs);
  const std::string size = std::to_string(facts.lastSize);
  // Take `1 2 5 0 4`: world 1 has size 2, and after its 2 cells the input went on with `4`. Size 1
  // gives "its cell", and size 0 gives "after it", since there are no cells to name. Whether the
  // rest is a further world or more cells cannot be told from the numbers, so the text offers
  // both.
  return "the first number of the input, " + std::to_string(facts.runs) + ", says " +
         worldsFollow(facts.runs) + "; " + last + " has size " + size + ", and after " +
         (facts.lastSize > 0
              ? "its " + (facts.lastSize == 1 ? std::string("cell") : size + " cells")
              : std::string("it")) +
         " the input went on with " + left +
         ", which was never read. If that is another world, count it in the first number; if "
         "those are cells of " +
         last + ", its size must count them too." + shape;
}

}  // namespace dodar
