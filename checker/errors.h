// The form of every checker error: a position with exactly one free-text
// message.
#pragma once

#include <string>
#include <utility>

#include "base/diagnostic.h"

namespace dodar {

/// A checker error at `pos` whose only message is `text`.
inline ParseError checkerError(const SourcePos& pos, std::string text) {
  return ParseError(pos, Message{MessageKind::Message, std::move(text)});
}

}  // namespace dodar
