// The protocol's values in JSON (see protocol.h).
#include "lsp/protocol.h"

namespace dodar::lsp {

// Translates between the byte spans the handlers work in and the JSON objects the client sees,
// leaving the counting of lines and characters to a `LineIndex`.
Json positionJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json rangeJson(const LineIndex& lines, const Span& span) {
  return {{"start", positionJson(lines.positionOf(span.start))},
          {"end", positionJson(lines.positionOf(span.end))}};
}

Position positionFrom(const Json& position) {
  return {position.at("line").get<int64_t>(), position.at("character").get<int64_t>()};
}

Json diagnosticJson(const LineIndex& lines, const Diagnostic& diagnostic) {
  return {{"range", rangeJson(lines, diagnostic.span)},
          {"severity", 1},
          {"source", "dodar"},
          {"message", diagnostic.message}};
}

// Needs `span.start` within `text`, or `substr` throws; the view borrows the bytes, so they must
// outlive it.
std::string_view textOf(std::string_view text, const Span& span) {
  return text.substr(span.start, span.end - span.start);
}

}  // namespace dodar::lsp
