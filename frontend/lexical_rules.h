// The lexical recognisers of ZEVAREV: blanks and comments, keyword and symbol
// tokens, names and the end of the input, each built from the parsing
// operations so that its failures carry exactly the entries they must.
//
// Every token and name swallows the blanks after it, so each is tried at its
// first character.
#pragma once

#include <string_view>

#include "frontend/parse_operations.h"

namespace dodar::lexical {

using parsing::Input;
using parsing::Reply;
using parsing::State;
using parsing::Unit;

/// White space, `// line` and `/* block */` comments, as many as there are.
/// Fails (consumed, at the end of the input) only inside an unclosed block
/// comment.
Reply<Unit> skipBlanks(const Input& in, const State& s);

/// One keyword or symbol token and the blanks after it. A keyword matches
/// only as a whole word; where a word stands instead, the failure names it.
Reply<std::string_view> lexToken(std::string_view token, const Input& in, const State& s);

/// `lexToken`, or a failure that adds `context` as a message.
Reply<std::string_view> lexTokenOr(std::string_view token, std::string_view context,
                                   const Input& in, const State& s);

/// A name (a letter or `_`, then letters, digits and `_`) and the blanks after
/// it; the value is the name without the blanks.
Reply<std::string_view> lexName(const Input& in, const State& s);

/// Succeeds only at the end of the input.
Reply<Unit> endOfInput(const Input& in, const State& s);

/// Recognisers of a fixed token, for composing with the parsing operations.
inline auto token(std::string_view text) {
  return [text](const Input& in, const State& s) { return lexToken(text, in, s); };
}
inline auto tokenOr(std::string_view text, std::string_view context) {
  return
      [text, context](const Input& in, const State& s) { return lexTokenOr(text, context, in, s); };
}

}  // namespace dodar::lexical
