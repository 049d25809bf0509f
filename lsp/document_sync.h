// The notifications that keep the open documents in step with the client's
// editor: each opened or changed text is checked, and its diagnostics, with
// their hints, are published to the client; a closed one's are cleared.
#pragma once

#include "lsp/connection.h"
#include "lsp/documents.h"

namespace dodar::lsp {

/// textDocument/didOpen: keeps the text (taken out of `params`) and
/// publishes its diagnostics.
void didOpen(Documents& documents, Connection& connection, Json& params);

/// textDocument/didChange: applies each change, whole or of a range, in
/// order, and publishes the diagnostics, unless a later change or close of
/// the document already waits in the connection's queue. A document never
/// opened is left alone.
void didChange(Documents& documents, Connection& connection, Json& params);

/// textDocument/didClose: forgets the document and clears its diagnostics.
void didClose(Documents& documents, Connection& connection, const Json& params);

}  // namespace dodar::lsp
