// The requests that offer the user something to write: the words that may
// come at a place, and the hints' edits as quick fixes. Each answers from
// the open documents with the protocol's result, or nothing (null) for a
// document not open.
#pragma once

#include "lsp/connection.h"
#include "lsp/documents.h"

namespace dodar::lsp {

/// textDocument/completion: after `call` the states declared and the
/// builtins, after `return` a truth value, elsewhere the keywords of the
/// place; after a typed space, nothing but the first two.
Json completion(const Documents& documents, const Json& params);

/// textDocument/codeAction: the hints' edits as quick fixes, for the
/// diagnostics in the asked range.
Json codeActions(const Documents& documents, const Json& params);

}  // namespace dodar::lsp
