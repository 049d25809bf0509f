// The one error value of the compiler, `ParseError`: a position, a kind of
// report (base/diagnostic_kinds.def) and its arguments. The parser and the
// checker build it, and `formatReport` alone turns it into the text that
// dodar prints.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/diagnostic_kind.h"
#include "base/source_pos.h"

namespace dodar {

/// The kinds of a parser's message, in the order in which a report shows them.
enum class MessageKind { SysUnExpect = 0, UnExpect = 1, Expect = 2, Message = 3 };

/// One message of the parser: a text, shown in its quoted form or as it is.
struct Message {
  MessageKind kind;
  std::string text;
  bool quoted = false;

  /// The text as the report shows it.
  std::string shown() const;
  bool operator==(const Message&) const = default;
};

/// What a syntax error names, each once and in the order the parser found
/// them: the tokens it found (none at the end of the input), what it
/// expected there and where it was ("in call statement"), as the report
/// shows the last two.
struct SyntaxFacts {
  std::vector<Message> found;
  std::vector<std::string> expected;
  std::vector<std::string> notes;
  bool operator==(const SyntaxFacts&) const = default;
};

/// A plain value: where the error is, its kind and its arguments.
class ParseError {
 public:
  /// A syntax error: the parser's messages, in the order they were found.
  ParseError(SourcePos position, std::vector<Message> messages);
  ParseError(SourcePos position, Message message);
  /// A report of another kind, with the texts its format takes in order.
  ParseError(SourcePos position, DiagnosticKind kind, std::vector<std::string> texts = {})
      : position_(position), kind_(kind), texts_(std::move(texts)) {}

  const SourcePos& position() const { return position_; }
  DiagnosticKind kind() const { return kind_; }
  /// The arguments of a kind with a format: for the checker's kinds, the
  /// state's name first.
  const std::vector<std::string>& texts() const { return texts_; }
  /// The arguments of a syntax error.
  const SyntaxFacts& syntax() const { return syntax_; }
  /// The parser's messages of a syntax error, as it gave them.
  const std::vector<Message>& messages() const { return messages_; }

  /// The same report: the kind and every argument equal, wherever it is.
  bool sameReport(const ParseError& other) const {
    return kind_ == other.kind_ && texts_ == other.texts_ && syntax_ == other.syntax_ &&
           messages_.empty() == other.messages_.empty();
  }

 private:
  SourcePos position_;
  DiagnosticKind kind_;
  std::vector<std::string> texts_;
  std::vector<Message> messages_;
  SyntaxFacts syntax_;
};

/// The full report: `name:line:column: error:`, then the message text, each
/// non-empty section on a line of its own indented by four spaces, and a
/// blank line after a non-empty message text. A syntax error's sections are
/// what it found, what was expected and where; another kind's text is its
/// format filled in.
std::string formatReport(const ParseError& error);

/// The lines of the report's message text that are not empty, without
/// their indentation: what an editor shows at the error's position.
std::vector<std::string> messageLines(const ParseError& error);

}  // namespace dodar
