// The outline of programs whole and programs being typed: each case's
// outline written one state a line, as
//   NAME@L:C [L:C-L:C] called@L:C (b for a builtin, s for a state) ...
#include <gtest/gtest.h>

#include <string>

#include "frontend/outline.h"

namespace dodar {
namespace {

// Gives a position as line:column, both counted from 1. A byte takes one column, but a tab moves
// on to the next stop, eight apart: after one leading tab, call stands at column 9 and its name at
// 14.
std::string at(const SourcePos& pos) {
  return std::to_string(pos.line()) + ":" + std::to_string(pos.column());
}

// Each state ends its own line, so an outline without states is the empty string. The second
// position in brackets is the last character of the state's last token: a call typed after two
// blanks ends at 2:6.
std::string shown(const std::vector<OutlineState>& states) {
  std::string text;
  for (const OutlineState& state : states) {
    text += std::string(state.name) + "@" + at(state.place) + " [" + at(state.first) + "-" +
            at(state.last) + "]";
    for (const OutlineCall& call : state.calls) {
      // The s says only that the call is not marked builtin. No such state need be declared: go
      // gets an s in a text that declares only main.
      text += " " + std::string(call.name) + "@" + at(call.place) + (call.builtin ? "b" : "s");
    }
    text += "\n";
  }
  return text;
}

TEST(Outline, StatesAndCallsOfWholeAndBrokenPrograms) {
  struct Case {
    const char* what;
    std::string text;
    std::string outline;
  };
  // A hex digit must not directly follow a \x escape here, or it would become part of it. In
  // Latin-1 \xC3 is a letter and \xA9 is not, hence the two-byte name d\xC3.
  const Case cases[] = {
      {"a whole program",
       "state main {\n  call if_empty_left;\n  then { call step; } else { return true; }\n}\n"
       "state step {\n\tcall move_left;\n  return false;\n}\n",
       "main@1:7 [1:1-4:1] if_empty_left@2:8b step@3:15s\n"
       "step@5:7 [5:1-8:1] move_left@6:14b\n"},
      {"comments hide what they hold",
       "// state fake { call x; }\nstate /* name: */ main { /* call y; */ call z; // call w;\n}",
       "main@2:19 [2:1-3:1] z@2:45s\n"},
      {"a state cut off by a mistake ends where the next begins",
       "state a {\n  call move_left\n  then {\nstate b {\n  call a;\n}\n",
       "a@1:7 [1:1-3:8] move_left@2:8b\nb@4:7 [4:1-6:1] a@5:8s\n"},
      {"a call being typed is no call of the next state's word",
       "state a {\n  call\nstate b { return true; }", "a@1:7 [1:1-2:6]\nb@3:7 [3:1-3:24]\n"},
      {"an unclosed brace reaches to the last token",
       "state main {\n  call go;\n  then {\n    call move_left;\n",
       "main@1:7 [1:1-4:19] go@2:8s move_left@4:10b\n"},
      {"a /* never closed hides the rest",
       "state a { return true; }\n/* state b { return true; }\n", "a@1:7 [1:1-1:24]\n"},
      {"a declaration without its name, and tokens outside declarations, count for nothing",
       "call x; }\nstate { call y; }\nstate c { call z; }", "c@3:7 [3:1-3:19] z@3:16s\n"},
      {"Latin-1 letters are letters; a UTF-8 name stops at the first byte that is none",
       "state caf\xE9 { call \xE9t\xE9; }\nstate d\xC3\xA9j\xC3\xA0 { }",
       "caf\xE9@1:7 [1:1-1:24] \xE9t\xE9@1:19s\nd\xC3@2:7 [2:1-2:16]\n"},
      {"a byte order mark is no part of the text", "\xEF\xBB\xBFstate m {}", "m@1:7 [1:1-1:10]\n"},
      {"an empty text", "", ""},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so what has to tell which case differed.
    EXPECT_EQ(shown(outlineProgram(c.text)), c.outline) << c.what;
  }
}

}  // namespace
}  // namespace dodar
