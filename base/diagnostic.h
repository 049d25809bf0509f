// The one error value of the compiler, `ParseError`: a position with a list of
// messages. The parser and the checker build it; `showErrorMessages` and
// `formatReport` turn it into the text that `reportError` prints.
#pragma once

#include <string>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

/// The kinds of message, in the order in which a report shows them.
enum class MessageKind { SysUnExpect = 0, UnExpect = 1, Expect = 2, Message = 3 };

struct Message {
  MessageKind kind;
  std::string text;
};

/// Kinds alone decide equality and order; texts are not compared.
inline bool sameKind(const Message& a, const Message& b) { return a.kind == b.kind; }

/// Negative, zero or positive as the rank of a's kind is below, equal to or
/// above that of b's.
int messageCompare(const Message& a, const Message& b);

class ParseError {
 public:
  explicit ParseError(SourcePos position) : position_(position) {}
  ParseError(SourcePos position, Message message)
      : position_(position), messages_{std::move(message)} {}

  const SourcePos& position() const { return position_; }
  const std::vector<Message>& messages() const { return messages_; }

  /// The message in front of the existing ones.
  ParseError prepend(Message message) const;
  /// The same messages at another position.
  ParseError withPosition(SourcePos position) const;

  friend ParseError setErrorMessage(Message message, const ParseError& error);
  friend ParseError mergeError(const ParseError& first, const ParseError& second);

 private:
  SourcePos position_;
  std::vector<Message> messages_;
};

/// The message in front, and every earlier message of its kind dropped.
ParseError setErrorMessage(Message message, const ParseError& error);

/// The first error's position with the messages of both, first's first.
ParseError mergeError(const ParseError& first, const ParseError& second);

/// The message text of a list already sorted by kind: each non-empty section
/// on a line of its own, each line preceded by a line feed.
std::string showErrorMessages(const std::vector<Message>& sorted);

/// The full report: `name:line:column: error:`, the message lines indented by
/// four spaces, and a blank line after a non-empty message text.
std::string formatReport(const ParseError& error);

}  // namespace dodar
