// What the language server knows of one document's text: the compiler's
// diagnostics, each at the byte range of the word at its position, and the
// states, read from the text's tokens so that a program being typed, which
// seldom parses, still has them.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodar::lsp {

/// A range of bytes of the text, [start, end).
struct Span {
  size_t start = 0;
  size_t end = 0;
};

/// What to do about a diagnostic's mistake: the hint's text and the place
/// it points at, and the edit there that mends the mistake, when one does.
struct DiagnosticHint {
  Span span;
  std::string text;
  std::optional<std::string> replacement;
};

struct Diagnostic {
  Span span;
  /// The compiler's message lines, joined by line feeds.
  std::string message;
  std::optional<DiagnosticHint> hint;
};

/// The diagnostics `dodar --check` reports for `text`, in its order: the
/// parser's one error, or every error of the checker, at most `limit` of
/// them. Each is at the word at its position (a name or keyword, one
/// other character, or nothing at the end of a line or of the text), with
/// the hint `dodar --hints` prints after it.
/// `total`, when given, receives how many there were in all.
std::vector<Diagnostic> diagnose(std::string_view text, size_t limit, size_t* total = nullptr);

/// The range of the word at the byte `offset`: the name or keyword there,
/// one character when another character stands there, or the empty range
/// at the end of a line or of the text.
Span wordAt(std::string_view text, size_t offset);

/// A state's name where it is declared (after `state`) or called (after
/// `call`).
struct NameUse {
  Span span;
  bool declaration = false;
  /// For a declaration: from its `state` keyword to its closing brace
  /// included (or the text's end).
  Span extent;
};

/// Every declaration and call in the text handed to `use`: each call where
/// it stands, each declaration at its end (after the calls of its body).
void forEachNameUse(std::string_view text, const std::function<void(const NameUse&)>& use);

/// The declarations and calls of `name`, in order.
std::vector<NameUse> usesOf(std::string_view text, std::string_view name);

/// Every declaration, in order.
std::vector<NameUse> declarations(std::string_view text);

/// The declaration or call whose name holds `offset`, or ends at it.
std::optional<NameUse> nameUseAt(std::string_view text, size_t offset);

/// What may be written at a place: after `call` a state or builtin name,
/// after `state` a new name, after `return` a truth value, and otherwise a
/// keyword of the level the place stands on.
enum class Expecting { CalledName, NewName, TruthValue, Declaration, Statement, StatementOrElse };

/// What may be written at `offset`, the word being typed there left out.
Expecting expectedAt(std::string_view text, size_t offset);

/// A name that a state may be given: a name as the front end reads one,
/// that the checker lets a state bear (ASCII, no builtin's name and none that
/// the generated C reserves). Otherwise the reason, as a sentence.
std::optional<std::string> whyNotAStateName(std::string_view name);

}  // namespace dodar::lsp
