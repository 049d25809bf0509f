// The table of words from elsewhere (see other_words.h). A row names the
// words of one habit and the advice; the words are compared in small
// letters, so `Print` and `PRINT` find the row of `print`.
#include "hints/other_words.h"

#include <array>
#include <initializer_list>

namespace dodar {

// This string is built at start-up, and the order among source files is not fixed, so the
// initialiser of a global in another file must not read it.
const std::string kNoVariables =
    "there are no variables: a program counts nothing, and the robot keeps its rocks in its "
    "grippers and on the ground. It remembers one answer, `true` or `false`: `call remember;` "
    "keeps the result of the call before it, and `call recall;` gives it back.";

// The number is put in as it was written, never converted, so its size does not matter: `5` gives
// "to do something 5 times, write its call 5 times".
std::string noNumbers(std::string_view number) {
  const std::string n(number);
  return "a program holds no numbers: a call does its operation once, so to do something " + n +
         " times, write its call " + n +
         " times (or let a state's body repeat until a test "
         "stops it with `return`).";
}

namespace {

// A row owns no text: both members only point at theirs. The list behind `words` lives as long as
// `kHabits`, so refer to a row there and do not keep a copy built from a temporary.
struct Habit {
  std::initializer_list<std::string_view> words;
  std::string_view advice;
  /// Whether the advice fits the word as a called name too (`call wait;`),
  /// where it may as well be the name of a state not yet declared.
  bool called = false;
};

// The lookup is exact, so a new word must be written in small letters. Rows are searched from the
// top, and a word put in two rows would get the advice of the upper one. The 11 must follow the
// number of rows: one row too many does not compile.
const std::array<Habit, 11> kHabits = {{
    {{"print", "printf", "println", "puts", "say", "think", "show", "log", "write", "echo",
      "console", "alert", "debug", "display"},
     "nothing is printed by name: `call trace;` writes the line and what the robot holds and "
     "sees while it runs, and the world is printed when the run ends.",
     true},
    {{"move", "go", "walk", "step", "forward", "forwards", "back", "backward", "glide", "change"},
     "the robot moves one cell a call: `call move_right;` or `call move_left;`.",
     true},
    {{"turn", "rotate", "face", "point"},
     "the robot never turns: it moves along the strip with `call move_left;` and `call "
     "move_right;`, and has a gripper on each side (`pick_up_left`, `pick_up_right`).",
     true},
    {{"stop", "exit", "halt", "quit", "break", "finish", "done", "end_program"},
     "a state stops with `return true;` (or `return false;`): the state that called it goes "
     "on, and when `main` returns the run of the world ends.",
     true},
    {{"continue", "next", "again", "loop"},
     "the body of a state starts again by itself after its last statement, until a `return` "
     "runs: nothing needs to send it back."},
    {{"pass", "nop", "skip", "nothing"},
     "no statement does nothing: leave it out. A block may be empty, as in `then { }`."},
    {{"wait", "sleep", "delay", "pause"},
     "the robot never waits: every call is one step, made at once.",
     true},
    {{"import", "include", "require", "using", "from", "package", "module"},
     "nothing needs importing: every program has all the builtins already. Remove this "
     "line."},
    {{"not", "!"},
     "a test answers true or false, and the `else` block runs when it answered false: `call if_empty_left; then { } else { … }`."},
    {{"and", "or", "&&", "||"},
     "one call makes one test: make the second test inside the `then` (or `else`) block of "
     "the first, as in `call if_empty_left; then { call if_empty_right; then { … } }`."},
    {{"var", "let", "const", "int", "set", "integer", "dim", "local", "global", "count", "auto"},
     "",
     false},
}};

}  // namespace

// With `called` set, `wait` still finds its advice, while `import` finds nothing, because its row
// is not marked as fitting a called name.
std::optional<std::string> otherWordAdvice(std::string_view word, bool called) {
  for (const Habit& habit : kHabits) {
    if (called && !habit.called) continue;
    for (const std::string_view known : habit.words) {
      // A row without a text of its own stands for the advice on variables, which is thus kept in
      // one place. Either way the caller gets its own copy.
      if (known == word) return habit.advice.empty() ? kNoVariables : std::string(habit.advice);
    }
  }
  return std::nullopt;
}

}  // namespace dodar
