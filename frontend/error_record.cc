// Turning a parser record into the reported error.
#include "frontend/error_record.h"

namespace dodar {

ParseError Record::toParseError() const {
  std::vector<Message> messages;
  messages.reserve(size());
  for (const Entry& entry : *this) {
    messages.push_back({entry.kind, std::string(entry.text()), entry.quoted});
  }
  return ParseError(pos_, std::move(messages));
}

}  // namespace dodar
