// The open documents and the places that requests name (see documents.h).
#include "lsp/documents.h"

#include <utility>

#include "lsp/protocol.h"

namespace dodar::lsp {

// Finds a request's document by the URI in `textDocument` and turns its position into a byte
// offset. The returned pointer, and the text and index inside a Place, borrow the stored string,
// so they hold only until that document is changed or erased.
const Document* documentOf(const Documents& documents, const Json& params) {
  const std::string uri = params.at("textDocument").at("uri");
  const auto found = documents.find(uri);
  return found == documents.end() ? nullptr : &found->second;
}

std::optional<Place> placeOf(const Documents& documents, const Json& params) {
  const Document* document = documentOf(documents, params);
  if (document == nullptr) return std::nullopt;
  const Position position = positionFrom(params.at("position"));
  LineIndex lines(document->text);
  // Worked out while `lines` is still whole; the return moves it away.
  const size_t offset = lines.offsetOf(position);
  return Place{params.at("textDocument").at("uri"), document->text, std::move(lines), offset};
}

Json location(const Place& place, const Span& span) {
  return {{"uri", place.uri}, {"range", rangeJson(place.lines, span)}};
}

}  // namespace dodar::lsp
