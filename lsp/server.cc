// The server: the protocol's life cycle, the documents the client has
// opened, and one handler per method.
#include "lsp/server.h"

#include <csignal>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "base/builtins.h"
#include "lsp/analysis.h"
#include "lsp/connection.h"
#include "lsp/positions.h"

namespace dodar::lsp {

namespace {

// The protocol's error codes.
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

// A request that gets an error reply instead of a result.
struct Refusal {
  int code;
  std::string message;
};

// More diagnostics than this in one document are left out: no editor shows
// them usefully, and a program of nothing but errors has millions.
constexpr size_t kMostDiagnostics = 1000;

enum SymbolKind { kFunctionSymbol = 12 };
enum CompletionKind { kFunctionItem = 3, kKeywordItem = 14 };

struct Document {
  std::string text;
  int64_t version = 0;
};

Json positionJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json rangeJson(const LineIndex& lines, const Span& span) {
  return {{"start", positionJson(lines.positionOf(span.start))},
          {"end", positionJson(lines.positionOf(span.end))}};
}

std::string_view textOf(std::string_view text, const Span& span) {
  return text.substr(span.start, span.end - span.start);
}

class Server {
 public:
  Server(int input, int output) : connection_(input, output) {}

  int run() {
    while (!exited_ && !connection_.closed()) {
      std::optional<Incoming> incoming = connection_.next();
      if (!incoming) break;
      connection_.readAvailable();
      handle(std::move(*incoming));
    }
    return shutDown_ ? 0 : 1;
  }

 private:
  void handle(Incoming&& incoming) {
    if (!incoming.malformed.empty()) {
      replyError(nullptr, kParseError, "Cannot read " + incoming.malformed + ".");
      return;
    }
    Json& message = incoming.message;
    if (!message.is_object()) {
      replyError(nullptr, kInvalidRequest, "A message must be a JSON object.");
      return;
    }
    const auto method = message.find("method");
    const auto id = message.find("id");
    const bool hasId = id != message.end();
    if (hasId && !id->is_number_integer() && !id->is_string()) {
      replyError(nullptr, kInvalidRequest, "A request's id must be a number or a string.");
      return;
    }
    if (method == message.end()) {
      // A response to a request of ours (the server sends none), or nonsense.
      if (!hasId) replyError(nullptr, kInvalidRequest, "A message without a method.");
      return;
    }
    if (!method->is_string()) {
      replyError(hasId ? *id : Json(nullptr), kInvalidRequest, "A method must be a string.");
      return;
    }
    const std::string name = *method;
    Json params = message.contains("params") ? std::move(message["params"]) : Json::object();
    if (hasId) {
      request(*id, name, params);
    } else {
      notification(name, params);
    }
  }

  void request(const Json& id, const std::string& method, const Json& params) {
    if (cancelledLater(id)) {
      replyError(id, kRequestCancelled, "The request was cancelled.");
      return;
    }
    if (!initialized_ && method != "initialize") {
      replyError(id, kServerNotInitialized, "The server has not been initialized.");
      return;
    }
    if (shutDown_) {
      replyError(id, kInvalidRequest, "The server is shutting down.");
      return;
    }
    static const std::map<std::string, Json (Server::*)(const Json&)> kRequests = {
        {"initialize", &Server::initialize},
        {"shutdown", &Server::shutdown},
        {"textDocument/definition", &Server::definition},
        {"textDocument/references", &Server::references},
        {"textDocument/documentSymbol", &Server::documentSymbols},
        {"textDocument/prepareRename", &Server::prepareRename},
        {"textDocument/rename", &Server::rename},
        {"textDocument/hover", &Server::hover},
        {"textDocument/completion", &Server::completion},
        {"textDocument/codeAction", &Server::codeActions},
    };
    const auto handler = kRequests.find(method);
    if (handler == kRequests.end()) {
      replyError(id, kMethodNotFound, "Unknown method " + method + ".");
      return;
    }
    try {
      Json result = (this->*handler->second)(params);
      connection_.send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    } catch (const Refusal& refusal) {
      replyError(id, refusal.code, refusal.message);
    } catch (const Json::exception& error) {
      replyError(id, kInvalidParams, std::string("Invalid parameters: ") + error.what());
    } catch (const std::bad_alloc&) {
      replyError(id, kInternalError, "Not enough memory.");
    } catch (const std::length_error&) {
      replyError(id, kInternalError, "Not enough memory.");
    }
  }

  void notification(const std::string& method, Json& params) {
    if (method == "exit") {
      exited_ = true;
      return;
    }
    if (!initialized_ || shutDown_) return;
    try {
      if (method == "textDocument/didOpen") {
        didOpen(params);
      } else if (method == "textDocument/didChange") {
        didChange(params);
      } else if (method == "textDocument/didClose") {
        didClose(params);
      }
      // Every other notification ($/cancelRequest of a request already
      // answered, initialized, didSave, ...) needs nothing.
    } catch (const Json::exception& error) {
      std::cerr << "dodar --lsp: " << method << ": invalid parameters: " << error.what() << '\n';
    } catch (const std::bad_alloc&) {
      std::cerr << "dodar --lsp: " << method << ": not enough memory\n";
    } catch (const std::length_error&) {
      std::cerr << "dodar --lsp: " << method << ": not enough memory\n";
    }
  }

  void replyError(const Json& id, int code, const std::string& message) {
    connection_.send({{"jsonrpc", "2.0"},
                      {"id", id},
                      {"error", {{"code", code}, {"message", message}}}});
  }

  // Whether a cancellation of request `id` waits in the queue.
  bool cancelledLater(const Json& id) const {
    for (const Incoming& later : connection_.queued()) {
      const Json& message = later.message;
      if (message.is_object() && message.value("method", Json()) == "$/cancelRequest" &&
          message.contains("params") && message["params"].is_object() &&
          message["params"].value("id", Json()) == id) {
        return true;
      }
    }
    return false;
  }

  // Whether a later change or close of `uri` waits in the queue, which makes
  // the diagnostics of the text now stale before they are sent.
  bool changedLater(const std::string& uri) const {
    for (const Incoming& later : connection_.queued()) {
      const Json& message = later.message;
      if (!message.is_object()) continue;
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

  // --- life cycle

  Json initialize(const Json&) {
    if (initialized_) throw Refusal{kInvalidRequest, "The server is initialized already."};
    initialized_ = true;
    return {
        {"capabilities",
         {
             {"positionEncoding", "utf-16"},
             {"textDocumentSync",
              {{"openClose", true}, {"change", 2}, {"save", false}}},
             {"definitionProvider", true},
             {"referencesProvider", true},
             {"documentSymbolProvider", true},
             {"renameProvider", {{"prepareProvider", true}}},
             {"hoverProvider", true},
             {"completionProvider", {{"triggerCharacters", Json::array({" "})}}},
             {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
         }},
        {"serverInfo", {{"name", "dodar"}, {"version", DODAR_VERSION}}},
    };
  }

  Json shutdown(const Json&) {
    shutDown_ = true;
    documents_.clear();
    return nullptr;
  }

  // --- documents

  void didOpen(Json& params) {
    Json& item = params.at("textDocument");
    const std::string uri = item.at("uri");
    Document document;
    document.version = item.value("version", int64_t{0});
    document.text = std::move(item.at("text").get_ref<std::string&>());
    Document& open = documents_[uri] = std::move(document);
    publish(uri, open);
  }

  void didChange(Json& params) {
    const Json& item = params.at("textDocument");
    const std::string uri = item.at("uri");
    const auto found = documents_.find(uri);
    if (found == documents_.end()) return;
    Document& document = found->second;
    for (Json& change : params.at("contentChanges")) {
      std::string& text = change.at("text").get_ref<std::string&>();
      if (!change.contains("range")) {
        document.text = std::move(text);
        continue;
      }
      const Json& range = change.at("range");
      const LineIndex lines(document.text);
      const size_t start = lines.offsetOf(positionFrom(range.at("start")));
      const size_t end = std::max(start, lines.offsetOf(positionFrom(range.at("end"))));
      document.text.replace(start, end - start, text);
    }
    document.version = item.value("version", document.version);
    if (!changedLater(uri)) publish(uri, document);
  }

  void didClose(const Json& params) {
    const std::string uri = params.at("textDocument").at("uri");
    if (documents_.erase(uri) != 0) {
      connection_.send({{"jsonrpc", "2.0"},
                        {"method", "textDocument/publishDiagnostics"},
                        {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
    }
  }

  void publish(const std::string& uri, const Document& document) {
    Json diagnostics = Json::array();
    const std::string_view text = document.text;
    if (text.size() > kLargestDocument) {
      diagnostics.push_back(
          {{"range", {{"start", positionJson({})}, {"end", positionJson({})}}},
           {"severity", 1},
           {"source", "dodar"},
           {"message", "the source has " + std::to_string(text.size()) +
                           " bytes; the limit is " + std::to_string(kLargestDocument)}});
    } else {
      const std::vector<Diagnostic> found = diagnose(text, kMostDiagnostics);
      if (!found.empty()) {
        const LineIndex lines(text);
        for (const Diagnostic& diagnostic : found) {
          Json item = {{"range", rangeJson(lines, diagnostic.span)},
                       {"severity", 1},
                       {"source", "dodar"},
                       {"message", diagnostic.message}};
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
    connection_.send({{"jsonrpc", "2.0"},
                      {"method", "textDocument/publishDiagnostics"},
                      {"params",
                       {{"uri", uri},
                        {"version", document.version},
                        {"diagnostics", std::move(diagnostics)}}}});
#if defined(__GLIBC__)
    // The check's tree and tables are gone: their memory goes back to the
    // system, so that the server between changes holds its documents only.
    malloc_trim(0);
#endif
  }

  static Position positionFrom(const Json& position) {
    return {position.at("line").get<int64_t>(), position.at("character").get<int64_t>()};
  }

  // The open document a request names, or nothing for one never opened.
  const Document* documentOf(const Json& params) const {
    const std::string uri = params.at("textDocument").at("uri");
    const auto found = documents_.find(uri);
    return found == documents_.end() ? nullptr : &found->second;
  }

  // The document, its lines and the byte offset of the request's position.
  struct Place {
    std::string uri;
    std::string_view text;
    LineIndex lines;
    size_t offset;
  };

  std::optional<Place> placeOf(const Json& params) const {
    const Document* document = documentOf(params);
    if (document == nullptr) return std::nullopt;
    const Position position = positionFrom(params.at("position"));
    LineIndex lines(document->text);
    const size_t offset = lines.offsetOf(position);
    return Place{params.at("textDocument").at("uri"), document->text, std::move(lines), offset};
  }

  Json location(const Place& place, const Span& span) const {
    return {{"uri", place.uri}, {"range", rangeJson(place.lines, span)}};
  }

  // --- navigation

  Json definition(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) return nullptr;
    const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
    if (!use) return nullptr;
    Json found = Json::array();
    for (const NameUse& other : usesOf(place->text, textOf(place->text, use->span))) {
      if (other.declaration) found.push_back(location(*place, other.span));
    }
    return found.empty() ? Json(nullptr) : found;
  }

  Json references(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) return nullptr;
    const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
    if (!use) return nullptr;
    const std::string_view name = textOf(place->text, use->span);
    const bool declarations = params.contains("context") &&
                              params["context"].value("includeDeclaration", false);
    Json found = Json::array();
    // A call of a builtin names the builtin, whatever is declared.
    if (isBuiltinName(name) && !use->declaration) {
      for (const NameUse& other : usesOf(place->text, name)) {
        if (!other.declaration) found.push_back(location(*place, other.span));
      }
      return found;
    }
    for (const NameUse& other : usesOf(place->text, name)) {
      if (!other.declaration || declarations) found.push_back(location(*place, other.span));
    }
    return found;
  }

  Json documentSymbols(const Json& params) {
    const Document* document = documentOf(params);
    if (document == nullptr) return nullptr;
    const std::string_view text = document->text;
    const LineIndex lines(text);
    Json symbols = Json::array();
    for (const NameUse& state : declarations(text)) {
      symbols.push_back({{"name", std::string(textOf(text, state.span))},
                         {"kind", kFunctionSymbol},
                         {"range", rangeJson(lines, state.extent)},
                         {"selectionRange", rangeJson(lines, state.span)}});
    }
    return symbols;
  }

  // The state name at the request's place, which may be renamed.
  static NameUse renamable(const Place& place) {
    const std::optional<NameUse> use = nameUseAt(place.text, place.offset);
    if (!use) throw Refusal{kRequestFailed, "There is no state name here to rename."};
    const std::string_view name = textOf(place.text, use->span);
    if (isBuiltinName(name)) {
      throw Refusal{kRequestFailed,
                    "'" + std::string(name) + "' is a builtin operation and cannot be renamed."};
    }
    return *use;
  }

  Json prepareRename(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) return nullptr;
    const NameUse use = renamable(*place);
    return {{"range", rangeJson(place->lines, use.span)},
            {"placeholder", std::string(textOf(place->text, use.span))}};
  }

  Json rename(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) throw Refusal{kRequestFailed, "The document is not open."};
    const NameUse use = renamable(*place);
    const std::string name(textOf(place->text, use.span));
    const std::string newName = params.at("newName");
    if (const std::optional<std::string> why = whyNotAStateName(newName)) {
      throw Refusal{kRequestFailed, "Cannot rename '" + name + "' to '" + newName + "': " + *why};
    }
    Json edits = Json::array();
    if (newName != name) {
      for (const NameUse& other : usesOf(place->text, newName)) {
        if (other.declaration) {
          throw Refusal{kRequestFailed,
                        "Cannot rename '" + name + "' to '" + newName + "': a state '" + newName +
                            "' is already declared on line " +
                            std::to_string(place->lines.positionOf(other.span.start).line + 1) +
                            "."};
        }
      }
      for (const NameUse& other : usesOf(place->text, name)) {
        edits.push_back({{"range", rangeJson(place->lines, other.span)}, {"newText", newName}});
      }
    }
    return {{"changes", {{place->uri, std::move(edits)}}}};
  }

  Json hover(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) return nullptr;
    const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
    if (!use) return nullptr;
    const std::string name(textOf(place->text, use->span));
    std::string value;
    if (const int builtin = builtinIndex(name); !use->declaration && builtin >= 0) {
      value = "**" + name + "**: builtin operation\n\n" +
              builtinDescription(builtinOperations[static_cast<size_t>(builtin)]);
    } else {
      std::vector<size_t> lines;
      size_t calls = 0;
      for (const NameUse& other : usesOf(place->text, name)) {
        if (other.declaration) {
          lines.push_back(static_cast<size_t>(place->lines.positionOf(other.span.start).line) + 1);
        } else {
          ++calls;
        }
      }
      value = "**state " + name + "**: ";
      if (lines.empty()) {
        value += "not declared";
      } else {
        value += "declared on line " + std::to_string(lines.front());
        for (size_t i = 1; i < lines.size(); ++i) value += ", again on line " + std::to_string(lines[i]);
      }
      value += calls == 1 ? "; called from 1 place" : "; called from " + std::to_string(calls) + " places";
      value += isBuiltinName(name) ? " (each such call is the builtin operation)." : ".";
    }
    return {{"contents", {{"kind", "markdown"}, {"value", value}}},
            {"range", rangeJson(place->lines, use->span)}};
  }

  // The hints' edits as quick fixes, for the diagnostics in the asked range.
  Json codeActions(const Json& params) {
    const Document* document = documentOf(params);
    if (document == nullptr) return nullptr;
    const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
    const std::string_view text = document->text;
    Json actions = Json::array();
    if (text.size() > kLargestDocument) return actions;
    const LineIndex lines(text);
    const Json& range = params.at("range");
    const size_t from = lines.offsetOf(positionFrom(range.at("start")));
    const size_t to = std::max(from, lines.offsetOf(positionFrom(range.at("end"))));
    const auto touches = [&](const Span& span) { return span.start <= to && from <= span.end; };
    for (const Diagnostic& diagnostic : diagnose(text, kMostDiagnostics)) {
      if (!diagnostic.hint || !diagnostic.hint->replacement) continue;
      if (!touches(diagnostic.span) && !touches(diagnostic.hint->span)) continue;
      const std::string& replacement = *diagnostic.hint->replacement;
      const bool inserts = diagnostic.hint->span.start == diagnostic.hint->span.end;
      const std::string title = replacement.empty() ? "Remove it, as the hint says"
                                : inserts ? "Insert `" + replacement + "`, as the hint says"
                                          : "Change to `" + replacement + "`, as the hint says";
      actions.push_back(
          {{"title", title},
           {"kind", "quickfix"},
           {"isPreferred", true},
           {"diagnostics", Json::array({{{"range", rangeJson(lines, diagnostic.span)},
                                         {"severity", 1},
                                         {"source", "dodar"},
                                         {"message", diagnostic.message}}})},
           {"edit",
            {{"changes",
              {{uri, Json::array({{{"range", rangeJson(lines, diagnostic.hint->span)},
                                   {"newText", replacement}}})}}}}}});
    }
    return actions;
  }

  Json completion(const Json& params) {
    const std::optional<Place> place = placeOf(params);
    if (!place) return nullptr;
    Json items = Json::array();
    const auto keywords = [&](std::initializer_list<const char*> words) {
      for (const char* word : words) items.push_back({{"label", word}, {"kind", kKeywordItem}});
    };
    const Expecting expecting = expectedAt(place->text, place->offset);
    // Typing a space asks only after `call` and `return`: elsewhere a list
    // of keywords after every space would be in the way.
    const bool bySpace = params.contains("context") && params["context"].is_object() &&
                         params["context"].value("triggerKind", 1) == 2;
    if (bySpace && expecting != Expecting::CalledName && expecting != Expecting::TruthValue) {
      return {{"isIncomplete", false}, {"items", Json::array()}};
    }
    switch (expecting) {
      case Expecting::CalledName: {
        std::set<std::string_view> seen;
        for (const NameUse& state : declarations(place->text)) {
          const std::string_view name = textOf(place->text, state.span);
          if (isBuiltinName(name) || !seen.insert(name).second) continue;
          items.push_back(
              {{"label", std::string(name)},
               {"kind", kFunctionItem},
               {"detail", "state, line " +
                              std::to_string(place->lines.positionOf(state.span.start).line + 1)}});
        }
        for (const BuiltinOperation& builtin : builtinOperations) {
          items.push_back({{"label", std::string(builtin.name)},
                           {"kind", kFunctionItem},
                           {"detail", "builtin operation"},
                           {"documentation", builtinDescription(builtin)}});
        }
        break;
      }
      case Expecting::NewName:
        break;
      case Expecting::TruthValue:
        keywords({"true", "false"});
        break;
      case Expecting::Declaration:
        keywords({"state"});
        break;
      case Expecting::Statement:
        keywords({"call", "then", "return"});
        break;
      case Expecting::StatementOrElse:
        keywords({"call", "then", "else", "return"});
        break;
    }
    return {{"isIncomplete", false}, {"items", std::move(items)}};
  }

  Connection connection_;
  std::unordered_map<std::string, Document> documents_;
  bool initialized_ = false;
  bool shutDown_ = false;
  bool exited_ = false;
};

}  // namespace

int serve(int input, int output) {
  // A client that closes its end makes writes fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  Server server(input, output);
  return server.run();
}

}  // namespace dodar::lsp
