// The outline of a program: its states, where each is declared, and the
// names each calls, for an editor that completes names and lists states
// while the text is being typed. A program with a syntax error has an
// outline too: it is read as tokens (blanks, comments and names as the
// parser reads them), and a "state" word always starts a declaration, so
// that a state cut off by a mistake, an unclosed brace among them, ends
// where the next declaration begins, and the states after it come out
// whole.
#pragma once

#include <string_view>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

/// A call statement's name, where the name stands, and whether it is a
/// builtin operation (else it calls a state, declared or not).
struct OutlineCall {
  std::string_view name;
  SourcePos place;
  bool builtin = false;
};

/// A declared state: its name and where it stands, and the declaration's
/// first character (of its "state") and last (its "}", or for one that is
/// cut off, the last character of its last token).
struct OutlineState {
  std::string_view name;
  SourcePos place;
  SourcePos first;
  SourcePos last;
  std::vector<OutlineCall> calls;
};

/// The states of `text` that have a name, in the order of the text; the
/// names are views into `text`. Nothing inside a comment counts, and a
/// `/*` that is never closed hides the rest of the text, as it does from
/// the parser.
std::vector<OutlineState> outlineProgram(std::string_view text);

}  // namespace dodar
