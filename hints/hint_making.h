// What the rules of the hints read of a report (what a syntax error found
// and expected, the state a checker's report names), and how they make a
// hint at a place of the source: under the report's place, under a name,
// over some bytes, or with an edit there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "hints/hints.h"

namespace dodar::hinting {

using Kind = DiagnosticKind;

/// Whether the report is one of the parser's.
bool isSyntaxError(const ParseError& error);

/// Whether a syntax error is at the end of the input.
inline bool atEndOfInput(const ParseError& error) { return error.kind() == Kind::UnexpectedEnd; }

/// The first token that a syntax error found, when it is one of the text:
/// `Return` of `unexpected "Return"`.
std::optional<std::string> unexpectedWord(const ParseError& error);

/// What a syntax error expected, as its report names each.
const std::vector<std::string>& expectedItems(const ParseError& error);

/// Whether a syntax error expected `item` ("statement", ";", ...).
bool expects(const ParseError& error, std::string_view item);

/// Where a syntax error was ("in call statement"), empty for no one place.
std::string_view contextOf(const ParseError& error);

/// The name of the state that a checker's report is about.
std::string_view nameOf(const ParseError& error);

/// A digit, 0 to 9.
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The text with its first letter a capital.
std::string capitalised(std::string text);

/// The word in backticks, as a hint shows program text.
std::string backticked(std::string_view word);

/// The offset of the diagnostic's place in the source.
size_t placeOf(const HintContext& context);

/// A hint under the diagnostic's place.
Hint hintAt(const HintContext& context, std::string text);

/// A hint under the name that follows the source position `line`, `column`
/// (the name of a declaration at its "state", or of a call at its "call").
Hint hintAtNameAfter(const HintContext& context, int line, int column, std::string_view name,
                     std::string text);

/// The same under the name of the diagnostic's state or call.
Hint hintAtName(const HintContext& context, std::string_view name, std::string text);

/// A hint at `offset` that replaces `width` bytes there by `replacement`.
/// An edit never covers a comment, which the rules read as blanks.
Hint editAt(const HintContext& context, size_t offset, size_t width, std::string replacement,
            std::string text);

/// A hint under `width` bytes at `offset`, without an edit.
Hint hintOver(const HintContext& context, size_t offset, size_t width, std::string text);

}  // namespace dodar::hinting
