// The requests that find and rename a program's states: where a name is
// declared and used, the document's outline, renaming a state everywhere,
// and what hovering over a name shows. Each answers from the open documents
// with the protocol's result, or nothing (null) for a document not open.
#pragma once

#include "lsp/connection.h"
#include "lsp/documents.h"

namespace dodar::lsp {

/// textDocument/definition: every declaration of the state named at the
/// position.
Json definition(const Documents& documents, const Json& params);

/// textDocument/references: the calls of the name at the position, and its
/// declarations when the context asks; a call of a builtin, the builtin's
/// calls.
Json references(const Documents& documents, const Json& params);

/// textDocument/documentSymbol: every state declared, with its extent.
Json documentSymbols(const Documents& documents, const Json& params);

/// textDocument/prepareRename: the state name at the position; a refusal
/// where there is none, or where it names a builtin.
Json prepareRename(const Documents& documents, const Json& params);

/// textDocument/rename: the edits that give the state at the position its
/// new name everywhere; a refusal when the new name cannot be a state's or
/// is declared already.
Json rename(const Documents& documents, const Json& params);

/// textDocument/hover: what a builtin does, or where a state is declared
/// and how often it is called.
Json hover(const Documents& documents, const Json& params);

}  // namespace dodar::lsp
