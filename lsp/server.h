// The language server of `dodar --lsp`: the Language Server Protocol 3.17
// (JSON-RPC 2.0 messages, each after a Content-Length header) on two file
// descriptors, for one client, until it says `exit` or closes its end.
#pragma once

namespace dodar::lsp {

/// Reads the client's messages from `input` and answers on `output` until
/// the `exit` notification or the end of the input. Returns the exit status:
/// 0 when the client asked to shut down first, 1 otherwise (as the protocol
/// asks). A message that cannot be read, an unknown method or a request
/// the server cannot serve gets the protocol's error reply; nothing the
/// client sends ends the server otherwise.
int serve(int input, int output);

}  // namespace dodar::lsp
