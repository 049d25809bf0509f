// The protocol's values as the handlers write and read them in JSON: the
// error codes and a request's refusal, positions and ranges in the
// protocol's UTF-16 counting, and the diagnostic object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lsp/analysis.h"
#include "lsp/connection.h"
#include "lsp/positions.h"

namespace dodar::lsp {

/// The protocol's error codes.
enum ErrorCode {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
  kRequestCancelled = -32800,
};

/// A request that gets an error reply instead of a result: a handler throws
/// it, and the server sends it as the reply.
struct Refusal {
  int code;
  std::string message;
};

/// More diagnostics than this in one document are left out: no editor shows
/// them usefully, and a program of nothing but errors has millions.
inline constexpr size_t kMostDiagnostics = 1000;

Json positionJson(const Position& position);

/// The range of the bytes `span` of the text that `lines` indexes.
Json rangeJson(const LineIndex& lines, const Span& span);

/// The position a request names; a missing or mistyped field throws the
/// JSON library's exception, which the server answers as invalid parameters.
Position positionFrom(const Json& position);

/// The diagnostic as the protocol shows it: its range, the severity of an
/// error, dodar as its source, and the compiler's message. A hint it has is
/// left to the caller.
Json diagnosticJson(const LineIndex& lines, const Diagnostic& diagnostic);

/// The bytes of `text` that `span` covers.
std::string_view textOf(std::string_view text, const Span& span);

}  // namespace dodar::lsp
