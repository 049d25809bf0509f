// Reading the JSON of one message of the protocol.
#pragma once

#include <cstddef>
#include <string>

#include "lsp/connection.h"

namespace dodar::lsp {

/// The message in the first `length` bytes of `buffer`, or why it is none
/// (not valid JSON, or nested deeper than Connection::kDeepestNesting).
/// Consumes those bytes.
Incoming parseMessage(std::string& buffer, size_t length);

}  // namespace dodar::lsp
