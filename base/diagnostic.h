// The one error value of the compiler, `ParseError`: a position with a list of
// messages. The parser and the checker build it, and `formatReport` alone
// turns it into the text that dodar prints.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

/// The kinds of message, in the order in which a report shows them.
enum class MessageKind { SysUnExpect = 0, UnExpect = 1, Expect = 2, Message = 3 };

struct Message {
  MessageKind kind;
  std::string text;
};

/// A plain value: where the error is and its messages, in the order they
/// were found.
class ParseError {
 public:
  ParseError(SourcePos position, std::vector<Message> messages)
      : position_(position), messages_(std::move(messages)) {}
  ParseError(SourcePos position, Message message)
      : position_(position), messages_{std::move(message)} {}

  const SourcePos& position() const { return position_; }
  const std::vector<Message>& messages() const { return messages_; }

 private:
  SourcePos position_;
  std::vector<Message> messages_;
};

/// The full report: `name:line:column: error:`, then the messages sorted by
/// kind, each non-empty section on a line of its own indented by four
/// spaces, and a blank line after a non-empty message text.
std::string formatReport(const ParseError& error);

/// The lines of the report's message text that are not empty, without
/// their indentation: what an editor shows at the error's position.
std::vector<std::string> messageLines(const ParseError& error);

}  // namespace dodar
