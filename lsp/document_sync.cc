// Opening, changing and closing documents, and the diagnostics published
// for each (see document_sync.h).
#include "lsp/document_sync.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"

namespace dodar::lsp {

namespace {

// Whether a later change or close of `uri` waits in the queue, which makes
// the diagnostics of the text now stale before they are sent.
bool changedLater(const Connection& connection, const std::string& uri) {
  // Only messages already read into the queue count here; a change still unread in the input does
  // not hold back a publish.
  for (const Incoming& later : connection.queued()) {
    const Json& message = later.message;
    // A message that could not be read can stand in the queue with null for its JSON, and value()
    // throws on anything but an object.
    if (!message.is_object()) continue;
    // Fetched as Json rather than as a string, so that a method of another type compares unequal
    // instead of throwing.
    const Json method = message.value("method", Json());
    if (method != "textDocument/didChange" && method != "textDocument/didClose") continue;
    const Json* params = message.contains("params") ? &message["params"] : nullptr;
    if (params != nullptr && params->is_object() && params->contains("textDocument") &&
        (*params)["textDocument"].is_object() &&
        (*params)["textDocument"].value("uri", Json()) == uri) {
      return true;
    }
  }
  return false;
}

void publish(Connection& connection, const std::string& uri, const Document& document) {
  Json diagnostics = Json::array();
  const std::string_view text = document.text;
  // A text over the limit is not checked at all: its one diagnostic is an empty range at the
  // default position.
  if (text.size() > kLargestDocument) {
    diagnostics.push_back(
        {{"range", {{"start", positionJson({})}, {"end", positionJson({})}}},
         {"severity", 1},
         {"source", "dodar"},
         {"message", "the source has " + std::to_string(text.size()) + " bytes; the limit is " +
                         std::to_string(kLargestDocument)}});
  } else {
    const std::vector<Diagnostic> found = diagnose(text, kMostDiagnostics);
    if (!found.empty()) {
      // Built once for all the diagnostics, and not at all for a text without any.
      const LineIndex lines(text);
      for (const Diagnostic& diagnostic : found) {
        Json item = diagnosticJson(lines, diagnostic);
        // The hint stands beside the compiler's exact message, at the
        // place it points at.
        if (diagnostic.hint) {
          item["relatedInformation"] = Json::array(
              {{{"location", {{"uri", uri}, {"range", rangeJson(lines, diagnostic.hint->span)}}},
                {"message", "hint: " + diagnostic.hint->text}}});
        }
        diagnostics.push_back(std::move(item));
      }
    }
  }
  // Sent even when the array is empty, since each publish replaces the client's earlier list for
  // the uri and so clears mended mistakes.
  connection.send(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/publishDiagnostics"},
       {"params",
        {{"uri", uri}, {"version", document.version}, {"diagnostics", std::move(diagnostics)}}}});
#if defined(__GLIBC__)
  // The check's tree and tables are gone: their memory goes back to the
  // system, so that the server between changes holds its documents only.
  malloc_trim(0);
#endif
}

}  // namespace

void didOpen(Documents& documents, Connection& connection, Json& params) {
  Json& item = params.at("textDocument");
  const std::string uri = item.at("uri");
  Document document;
  document.version = item.value("version", int64_t{0});
  // The text is moved out of the message, not copied. A missing or non-string text throws here,
  // before the map is touched.
  document.text = std::move(item.at("text").get_ref<std::string&>());
  Document& open = documents[uri] = std::move(document);
  publish(connection, uri, open);
}

void didChange(Documents& documents, Connection& connection, Json& params) {
  const Json& item = params.at("textDocument");
  const std::string uri = item.at("uri");
  const auto found = documents.find(uri);
  if (found == documents.end()) return;
  Document& document = found->second;
  // Each range counts in the text as the changes before it left it, so order matters and the line
  // index is built anew each time. With "abc", inserting "X" at character 0 makes "Xabc", and a
  // following range 1 to 2 covers "a".
  for (Json& change : params.at("contentChanges")) {
    std::string& text = change.at("text").get_ref<std::string&>();
    if (!change.contains("range")) {
      document.text = std::move(text);
      continue;
    }
    const Json& range = change.at("range");
    const LineIndex lines(document.text);
    const size_t start = lines.offsetOf(positionFrom(range.at("start")));
    // A reversed range becomes an insertion at its start: offsets 7 and 4 give 7 and 7, length 0.
    // Without the max, the unsigned difference would wrap and the replacement would swallow the
    // rest of the text.
    const size_t end = std::max(start, lines.offsetOf(positionFrom(range.at("end"))));
    document.text.replace(start, end - start, text);
  }
  document.version = item.value("version", document.version);
  // The edit itself is already applied; only the check is put off to the later message.
  if (!changedLater(connection, uri)) publish(connection, uri, document);
}

void didClose(Documents& documents, Connection& connection, const Json& params) {
  const std::string uri = params.at("textDocument").at("uri");
  // An empty list takes the closed document's diagnostics off the client's display; a uri that was
  // not open gets no message.
  if (documents.erase(uri) != 0) {
    connection.send({{"jsonrpc", "2.0"},
                     {"method", "textDocument/publishDiagnostics"},
                     {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
  }
}

}  // namespace dodar::lsp
