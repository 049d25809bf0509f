// The documents the client has opened, by their URI, and the place in one
// of them that a request names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lsp/analysis.h"
#include "lsp/connection.h"
#include "lsp/positions.h"

namespace dodar::lsp {

struct Document {
  std::string text;
  int64_t version = 0;
};

using Documents = std::unordered_map<std::string, Document>;

/// The open document that a request's `textDocument` names, or nothing for
/// one never opened.
const Document* documentOf(const Documents& documents, const Json& params);

/// The document, its lines and the byte offset of the request's position.
struct Place {
  std::string uri;
  std::string_view text;
  LineIndex lines;
  size_t offset;
};

/// The place of a request's `textDocument` and `position`, or nothing when
/// the document is not open.
std::optional<Place> placeOf(const Documents& documents, const Json& params);

/// The protocol's location of `span` in the place's document.
Json location(const Place& place, const Span& span);

}  // namespace dodar::lsp
