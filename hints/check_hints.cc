// The hints to the checker's reports: a called name that is no builtin
// and no state (a keyword, a slip of a known name, or a word for what the
// robot does), a missing or misspelt main, states named twice or as the
// compiler cannot take, a state that never returns, and statements that
// never run.
#include <array>
#include <string>
#include <vector>

#include "base/builtins.h"
#include "hints/hint_making.h"
#include "hints/hint_source.h"
#include "hints/near_names.h"
#include "hints/other_words.h"
#include "hints/rules.h"

namespace dodar::hinting {

namespace {

/// The robot's operations, each with what it does, in words.
const std::string kOperations =
    "move_left, move_right (a step), pick_up_left, pick_up_right, put_down_left, put_down_right "
    "(a rock, with the left or the right gripper), if_empty_left, if_empty_right, if_tilt_left, "
    "if_tilt_right (tests), remember, recall and trace";

/// Words for what the robot does that are not the names of its operations.
struct OtherWord {
  // Compared whole with the called name after that is put in small letters and stripped of its
  // side, so an entry here must be in small letters and without `_left` or `_right`.
  std::string_view word;
  std::string_view meant;  // the operation's name without its side, or a whole answer
  bool sided;
};

constexpr std::array<OtherWord, 15> kOtherWords = {{
    {"drop", "put_down", true},
    {"put", "put_down", true},
    {"place", "put_down", true},
    {"take", "pick_up", true},
    {"grab", "pick_up", true},
    {"pick", "pick_up", true},
    {"lift", "pick_up", true},
    {"get", "pick_up", true},
    {"go", "move", true},
    {"walk", "move", true},
    {"step", "move", true},
    {"is_empty", "if_empty", true},
    {"empty", "if_empty", true},
    {"tilt", "if_tilt", true},
    {"move", "move", true},
}};

}  // namespace

/// A keyword used as the name of a state to call.
std::optional<Hint> keywordCalled(const HintContext& context) {
  // Answers only when the name is a keyword. The hint explains but sets no replacement, since a
  // keyword does not tell which state was meant.
  const std::string_view name = nameOf(context.error);
  if (!isKeyword(name)) return std::nullopt;
  return hintAtName(
      context, name,
      backticked(name) +
          " is a keyword, not the name of a state: `call` "
          "is followed by the name of a builtin or a state, as in `call move_right;`.");
}

// Offers the close name that `closeNameOf` finds, a builtin or a declared state, as the
// replacement. `main` is left out, and a name with nothing close gets no hint here; `unknownName`
// makes the same test the other way round, so the two never answer for the same name.
std::optional<Hint> misspeltName(const HintContext& context) {
  const std::string name(nameOf(context.error));
  if (name == "main") return std::nullopt;
  const std::optional<CloseName> close = closeNameOf(context, name);
  const std::string best = close ? close->name : std::string();
  const bool bestIsBuiltin = close && close->builtin;
  const int bestLine = close ? close->line : 0;
  if (best.empty()) return std::nullopt;  // for the rule of unknown names
  // Made with an empty text first; the text is filled in below, where it depends on whether the
  // close name is a builtin or a state with a line to point to.
  Hint hint = hintAtName(context, name, "");
  hint.replacement = best;
  hint.text = "did you mean " + backticked(best) + "? " +
              (bestIsBuiltin
                   ? "It is a builtin operation; " + backticked(name) + " is none."
                   : "It is the state declared on line " + std::to_string(bestLine) + ".");
  // The two names then differ only in capitals, which is easy to overlook when they are shown side
  // by side, so the rule is spelt out.
  if (sameIgnoringCase(name, best))
    hint.text += " Names are told apart by the case of their letters.";
  return hint;
}

/// A name that is neither a builtin nor a state, with no close one.
std::optional<Hint> unknownName(const HintContext& context) {
  // Tries its answers from the most exact to the most general, and the first that fits returns: a
  // builtin lacking its side, a word from `kOtherWords`, turning, printing, the advice of
  // `otherWordAdvice`, and at last the list of all operations. None sets a replacement.
  const std::string name(nameOf(context.error));
  if (name == "main") return std::nullopt;
  if (closeNameOf(context, name)) return std::nullopt;
  const std::string declare =
      " To give a name to steps of your own, declare a state: `state " + name + " { … }`.";
  // Only the comparisons use the lowered name; the hint's text and its place keep the name as it
  // was written.
  std::string lowered;
  for (const char c : name) lowered += lower(c);
  // A builtin without its side: `pick_up` for pick_up_left and pick_up_right.
  std::vector<std::string> sided;
  for (const std::string_view builtin : builtinNames) {
    // The limit of 6 is the length of `_right`, so nothing but the side may be missing. For
    // `pick_up`, `pick_up_left` is 12 - 7 = 5 longer and `pick_up_right` 13 - 7 = 6, and both are
    // taken. For `pick`, `pick_up_left` is 12 - 4 = 8 longer and is passed over, which leaves that
    // word to `kOtherWords`.
    if (builtin.starts_with(lowered + "_") &&
        (builtin.ends_with("_left") || builtin.ends_with("_right")) &&
        builtin.size() - lowered.size() <= 6) {
      sided.push_back(backticked(builtin));
    }
  }
  // Both sides must have been found, as the text names the two of them.
  if (sided.size() == 2) {
    return hintAtName(context, name,
                      backticked(name) + " is not a builtin on its own: the robot has " + sided[0] +
                          " and " + sided[1] + ". Say which side.");
  }
  // Splits a side off the end, so that a word is recognised with or without one: `grab_left`
  // becomes the stem `grab` and the side `_left`.
  std::string stem = lowered;
  std::string side;
  for (const std::string_view end : {"_left", "_right"}) {
    if (stem.ends_with(end)) {
      side = std::string(end);
      stem.resize(stem.size() - end.size());
    }
  }
  for (const OtherWord& other : kOtherWords) {
    if (stem != other.word) continue;
    // With a side given, only that operation is named: `grab_left` leads to `pick_up_left`. A
    // plain `grab` leads to both `pick_up_left` and `pick_up_right`.
    const std::string meant = std::string(other.meant);
    const std::string options =
        side.empty() ? backticked(meant + "_left") + " and " + backticked(meant + "_right")
                     : backticked(meant + side);
    return hintAtName(context, name,
                      backticked(name) + " is no builtin: the robot does that with " + options +
                          "." + declare);
  }
  // Compares the stem, so `turn_left` gets this answer as well as `turn`.
  if (stem == "turn" || stem == "rotate" || stem == "face") {
    return hintAtName(context, name,
                      "the robot never turns: it moves along the strip with `move_left` and "
                      "`move_right`, and has a gripper on each side (`pick_up_left`, "
                      "`pick_up_right`)." +
                          declare);
  }
  if (stem == "print" || stem == "show" || stem == "log" || stem == "say" || stem == "write" ||
      stem == "debug" || stem == "echo") {
    return hintAtName(context, name,
                      backticked(name) +
                          " is no builtin: `call trace;` prints the line and what "
                          "the robot holds and sees, while it runs." +
                          declare);
  }
  // Comes after the robot's own words above, so a word that they cover never gets this advice.
  if (const std::optional<std::string> advice = otherWordAdvice(stem, true)) {
    return hintAtName(context, name, backticked(name) + " is no builtin: " + *advice + declare);
  }
  return hintAtName(context, name,
                    backticked(name) +
                        " is neither a builtin nor a state of this program. The "
                        "robot can do: " +
                        kOperations + "." + declare);
}

std::optional<Hint> mainMissing(const HintContext& context) {
  if (context.error.position().line() != 1 || context.error.position().column() != 1) {
    return std::nullopt;
  }
  const Scanned& scanned = context.source.facts().scanned;
  for (const auto& [state, at] : declaredStates(context, scanned)) {
    // One edit away at most: `mains` has one letter too many and counts, while `start` does not.
    // The first such state in the order of `declaredStates` is the one hinted.
    if (distance(state, "main", 1) <= 1) {
      Hint hint =
          hintAtNameAfter(context, at.first, at.second, state,
                          "the program declares " + backticked(state) +
                              ", but the state that runs first must be called `main`" +
                              (sameIgnoringCase(state, "main") ? ", in small letters." : "."));
      // Set only for a misspelt state, where there is a name to put right; the general hint below
      // has nothing to replace.
      hint.replacement = "main";
      return hint;
    }
  }
  return hintAt(context,
                "every program needs a state called `main`: the robot runs it first on each "
                "world. Add `state main { ... }` with the calls that do the work.");
}

// Points at the state's name rather than into its body, since the place for the missing `return`
// depends on where the state's work is done. For the same reason it gives no replacement.
std::optional<Hint> noReturn(const HintContext& context) {
  const std::string_view name = nameOf(context.error);
  return hintAtName(context, name,
                    "the body of " + backticked(name) +
                        " repeats from the top until a `return` runs, and it has none: add "
                        "`return true;` (or `return false;`) where its work is done, usually in "
                        "a `then` block.");
}

// Sets no replacement: which of the two states to rename, and which calls then follow it, cannot
// be told from the report.
std::optional<Hint> declaredTwice(const HintContext& context) {
  return hintAtName(context, nameOf(context.error),
                    "two states cannot share a name: rename one of them, and the calls that "
                    "mean it.");
}

std::optional<Hint> builtinAsState(const HintContext& context) {
  // Copied into a string because the name is joined into the suggestion: for `move_left` the text
  // proposes `my_move_left`.
  const std::string name(nameOf(context.error));
  return hintAtName(context, name,
                    backticked(name) +
                        " is a builtin operation already: give the state a name of its own, such "
                        "as `my_" +
                        name + "`.");
}

/// A state whose name the generated C code keeps for itself, or one with
/// a character outside ASCII.
std::optional<Hint> unusableStateName(const HintContext& context) {
  // Serves two kinds of report with different advice, and gives no hint for any other kind. Only a
  // reserved name gets a suggestion built from it; putting `my_` before a name with an accent
  // would leave the accent in.
  const std::string name(nameOf(context.error));
  if (context.error.kind() == Kind::StateNameReserved) {
    return hintAtName(context, name,
                      backticked(name) +
                          " is a name the compiler needs for itself: "
                          "give the state another, such as `my_" +
                          name + "`.");
  }
  if (context.error.kind() == Kind::StateNameOutsideAscii) {
    return hintAtName(context, name,
                      "a state's name may hold only the letters a to z and A to Z, digits and "
                      "`_`: no accents and no letters of other alphabets.");
  }
  return std::nullopt;
}

/// Statements after a `then … else` whose blocks both return.
std::optional<Hint> afterBothBranchesReturn(const HintContext& context) {
  // Looks back from the report to the last significant character. A `}` means that a block came
  // just before the statement; after a plain `return true;` it is a `;`, and this rule gives no
  // hint.
  const std::string& text = context.source.facts().scanned.text;
  if (previousSignificant(text, placeOf(context)).first != '}') return std::nullopt;
  return hintAt(context,
                "both blocks of the `then … else` before this statement end in a "
                "`return`, so the state always leaves there and nothing after them ever "
                "runs. Move this statement before the `then`, or remove it.");
}

std::optional<Hint> unreachableStatement(const HintContext& context) {
  // Makes no test of its own and so would also answer where `afterBothBranchesReturn` does, with a
  // less fitting text; that rule has to be asked first.
  return hintAt(context,
                "nothing after a `return` in the same block ever runs: the state leaves "
                "there. Move this statement before the `return`, or remove it.");
}

std::optional<Hint> noCallResult(const HintContext& context) {
  return hintAt(context,
                "`then` decides on the result of the call right before it in the same "
                "state: put a call such as `call if_empty_left;` just before it.");
}

}  // namespace dodar::hinting
