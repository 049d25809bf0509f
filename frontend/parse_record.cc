// Turning a parser record into the reported error.
#include "frontend/parse_record.h"

#include "base/quote.h"

namespace dodar {

ParseError Record::toParseError() const {
  ParseError error(pos_);
  for (const Entry& entry : *this) {
    Message message{entry.kind,
                    entry.quoted ? quoteText(entry.text()) : std::string(entry.text())};
    error = mergeError(error, ParseError(pos_, std::move(message)));
  }
  return error;
}

}  // namespace dodar
