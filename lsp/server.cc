// The server: the protocol's life cycle (initialize, shutdown, exit), the
// reading of each message and its dispatch to the handler of its method,
// and the replies, results and errors alike. The handlers live in rooms of
// their own: document_sync.h, navigation.h and suggestions.h.
#include "lsp/server.h"

#include <csignal>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "lsp/connection.h"
#include "lsp/document_sync.h"
#include "lsp/documents.h"
#include "lsp/navigation.h"
#include "lsp/protocol.h"
#include "lsp/suggestions.h"

namespace dodar::lsp {

namespace {

// Runs one client's session as a single loop: take a message, check its shape, then route it as a
// request when it has an id and as a notification when it has none. A request is looked up in a
// table of methods and answered with a result or an error; a notification gets no reply, and its
// failures go to standard error. Three flags hold the life cycle: `initialize` opens the way for
// the other methods, `shutdown` closes it again, and `exit` ends the loop. Handlers work on the
// one set of open documents kept here.
class Server {
 public:
  Server(int input, int output) : connection_(input, output) {}

  int run() {
    while (!exited_ && !connection_.closed()) {
      std::optional<Incoming> incoming = connection_.next();
      if (!incoming) break;
      // Takes in what has arrived behind this message before handling it, so that a cancellation
      // already sent can be found by `cancelledLater`.
      connection_.readAvailable();
      handle(std::move(*incoming));
    }
    return shutDown_ ? 0 : 1;
  }

 private:
  void handle(Incoming&& incoming) {
    if (!incoming.malformed.empty()) {
      // No id can be known for an unreadable message, so the reply carries a null one, as JSON-RPC
      // has it.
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
    // The presence of the key decides, not its value: an explicit null id is refused below instead
    // of passing for a notification, and so is a fraction such as 1.5.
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
    // The `contains` test keeps `operator[]` from adding a null "params" to the message. Absent
    // parameters become an empty object, in which handlers can look up keys.
    Json params = message.contains("params") ? std::move(message["params"]) : Json::object();
    if (hasId) {
      request(*id, name, params);
    } else {
      notification(name, params);
    }
  }

  // A request answered from the open documents alone.
  template <Json (*answer)(const Documents&, const Json&)>
  Json fromDocuments(const Json& params) {
    // The handler is a template argument, so that each instance has the member function type that
    // the table in `request` holds.
    return answer(documents_, params);
  }

  void request(const Json& id, const std::string& method, const Json& params) {
    // Checked before the life cycle and the table, so a cancelled request does no work and gets
    // this error as its reply.
    if (cancelledLater(id)) {
      replyError(id, kRequestCancelled, "The request was cancelled.");
      return;
    }
    // `initialized_` stays true after a shutdown, so later requests get past this test and meet
    // the next one. A second `initialize` passes too and is refused by its own handler.
    if (!initialized_ && method != "initialize") {
      replyError(id, kServerNotInitialized, "The server has not been initialized.");
      return;
    }
    if (shutDown_) {
      replyError(id, kInvalidRequest, "The server is shutting down.");
      return;
    }
    // A method added here also needs its capability in the reply of `initialize`, or clients will
    // not know to ask for it.
    static const std::map<std::string, Json (Server::*)(const Json&)> kRequests = {
        {"initialize", &Server::initialize},
        {"shutdown", &Server::shutdown},
        {"textDocument/definition", &Server::fromDocuments<definition>},
        {"textDocument/references", &Server::fromDocuments<references>},
        {"textDocument/documentSymbol", &Server::fromDocuments<documentSymbols>},
        {"textDocument/prepareRename", &Server::fromDocuments<prepareRename>},
        {"textDocument/rename", &Server::fromDocuments<rename>},
        {"textDocument/hover", &Server::fromDocuments<hover>},
        {"textDocument/completion", &Server::fromDocuments<completion>},
        {"textDocument/codeAction", &Server::fromDocuments<codeActions>},
    };
    const auto handler = kRequests.find(method);
    if (handler == kRequests.end()) {
      replyError(id, kMethodNotFound, "Unknown method " + method + ".");
      return;
    }
    try {
      // The handler finishes before the result is sent, so one that throws has sent no result, and
      // the matching catch below answers instead.
      Json result = (this->*handler->second)(params);
      connection_.send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
    } catch (const Refusal& refusal) {
      replyError(id, refusal.code, refusal.message);
    } catch (const Json::exception& error) {
      replyError(id, kInvalidParams, std::string("Invalid parameters: ") + error.what());
    } catch (const std::bad_alloc&) {
      replyError(id, kInternalError, "Not enough memory.");
    } catch (const std::length_error&) {
      // A string or vector asked to grow past its greatest size throws this instead of
      // `bad_alloc`; the client is told the same.
      replyError(id, kInternalError, "Not enough memory.");
    }
  }

  void notification(const std::string& method, Json& params) {
    // Tested ahead of the life cycle, so that `exit` ends the loop even before `initialize` or
    // after `shutdown`.
    if (method == "exit") {
      exited_ = true;
      return;
    }
    if (!initialized_ || shutDown_) return;
    try {
      if (method == "textDocument/didOpen") {
        didOpen(documents_, connection_, params);
      } else if (method == "textDocument/didChange") {
        didChange(documents_, connection_, params);
      } else if (method == "textDocument/didClose") {
        didClose(documents_, connection_, params);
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
    connection_.send(
        {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  // Whether a cancellation of request `id` waits in the queue.
  bool cancelledLater(const Json& id) const {
    for (const Incoming& later : connection_.queued()) {
      const Json& message = later.message;
      // `value` throws on anything but an object, and the const `operator[]` needs its key to
      // exist, hence the order of the tests. For request 7, a queued `$/cancelRequest` with the id
      // 7 matches, while one with the string "7" does not. A missing id reads as null, which
      // equals no request's id, since those are numbers or strings.
      if (message.is_object() && message.value("method", Json()) == "$/cancelRequest" &&
          message.contains("params") && message["params"].is_object() &&
          message["params"].value("id", Json()) == id) {
        return true;
      }
    }
    return false;
  }

  // --- life cycle

  Json initialize(const Json&) {
    if (initialized_) throw Refusal{kInvalidRequest, "The server is initialized already."};
    initialized_ = true;
    // In the protocol, change 2 asks the client for edits by range instead of the whole text each
    // time. The space as trigger character is what leads to the `bySpace` case in `completion`.
    return {
        {"capabilities",
         {
             {"positionEncoding", "utf-16"},
             {"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", false}}},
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
    // From here on requests are refused and notifications other than `exit` ignored, so the
    // emptied documents are not used again.
    shutDown_ = true;
    documents_.clear();
    return nullptr;
  }

  Connection connection_;
  Documents documents_;
  bool initialized_ = false;
  // Also decides the exit status in `run`: `exit` without an earlier `shutdown` gives 1.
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
