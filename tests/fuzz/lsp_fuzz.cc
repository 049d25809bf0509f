// Fuzz target for the language server (lsp/), in two modes that the first
// byte picks.
//
// Positions (first byte 3 modulo 4): 16 bytes of positions to probe, then a
// text. The protocol's position of each offset (LineIndex) must be the one
// a plain walk over the text gives (lsp_text_model.h: lines ending at "\n",
// "\r\n" or "\r", characters counted in UTF-16 code units, the bytes of a
// character at its start), each position's offset the one its documented
// rules give, and every place the compiler reaches (CompilerLines) must come
// back to its offset. The text is the fuzzer's own buffer, so that the
// sanitizers see a read past its end.
//
// Sessions (any other first byte): the rest is a client's script
// (lsp_script.h), a byte for each message and bytes for its parameters:
// opening documents, changing them whole and by ranges, each request the
// server serves at places in them, cancellations, closing, shutdown and
// exit, and malformed messages (no JSON, no object, an id that is an
// object, nested too deep). Texts are pieces of programs with "\r", "\r\n",
// tabs and characters of two, three and four bytes. `serve` runs the script
// in this process, from one memory file and into another, and the target
// keeps its own model of the documents and of the server's life cycle.
// Every message out must be framed JSON, and they must be exactly the ones
// the model expects, in order:
// - one reply to each request: the error its place in the life cycle asks
//   for (not initialized, shutting down, cancelled by a later message,
//   unknown method, invalid parameters), or its result;
// - one error without an id for each malformed message;
// - the diagnostics of each version of a document that no later message
//   changes, with the messages and hints `diagnose` gives for the model's
//   text (as the server sends a text: ill-formed UTF-8 made U+FFFD) at the
//   model's ranges;
// - every range of a result (hover, definition, references, symbols,
//   rename, code actions) a range of the model's text between characters,
//   the edits of a rename all covering one text;
// - the exit status 0 exactly after a shutdown.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/source_pos.h"
#include "lsp/analysis.h"
#include "lsp/connection.h"
#include "lsp/positions.h"
#include "lsp/server.h"
#include "tests/fuzz/lsp_script.h"
#include "tests/fuzz/lsp_text_model.h"

namespace dodar::lsp::fuzz {
namespace {

[[noreturn]] void violated(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "language server invariant violated: %.*s\n%.*s\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

void require(bool holds, std::string_view what) {
  if (!holds) violated(what);
}

/// The same with a detail to show, made only when the rule is broken.
template <class Detail>
void require(bool holds, std::string_view what, const Detail& detail) {
  if (holds) return;
  if constexpr (std::is_invocable_v<Detail>) {
    violated(what, detail());
  } else {
    violated(what, detail);
  }
}

/// The member `key` of what the server sent, null when there is none.
const Json& field(const Json& value, std::string_view key) {
  static const Json kNothing;
  if (!value.is_object()) return kNothing;
  const auto found = value.find(key);
  return found == value.end() ? kNothing : *found;
}
const Json& item(const Json& value, size_t index) {
  static const Json kNothing;
  return value.is_array() && index < value.size() ? value[index] : kNothing;
}

// ---- Positions mode

Position probe(Bytes& in) {
  const auto number = [&]() -> int64_t {
    const uint8_t low = in.next();
    const auto value = static_cast<int16_t>(low | (in.next() << 8));
    return value == INT16_MAX ? int64_t{1} << 40 : value == INT16_MIN ? -(int64_t{1} << 40) : value;
  };
  const int64_t line = number();
  return {line, number()};
}

void checkPositions(Bytes& in, std::string_view text) {
  std::vector<Position> probes;
  for (int i = 0; i < 4; ++i) probes.push_back(probe(in));
  const LineIndex index(text);
  const TextModel model(text);
  require(index.lines() == model.lines(), "another number of lines");
  // Every offset of a short text; of a longer one, a few hundred.
  const size_t stride = text.size() <= 512 ? 1 : text.size() / 256;
  const auto checkOffset = [&](size_t offset) {
    const Position position = index.positionOf(offset);
    require(position == model.positionOf(offset), "another position of an offset",
            [&] { return std::to_string(offset); });
    const size_t line = static_cast<size_t>(position.line);
    const size_t back = std::min(model.characterStart(offset), model.lineEnd(line));
    require(index.offsetOf(position) == back, "a position does not come back to its offset",
            [&] { return std::to_string(offset); });
  };
  for (size_t offset = 0; offset < text.size(); offset += stride) checkOffset(offset);
  checkOffset(text.size());
  for (const Position& position : probes) {
    require(index.offsetOf(position) == model.offsetOf(position), "another offset of a position",
            [&] {
              return std::to_string(position.line) + ":" + std::to_string(position.character);
            });
    const size_t at = static_cast<size_t>(position.character & 0xFFFF) % (text.size() + 2);
    const size_t next = nextCharacter(text, at);
    const size_t boundary = characterBoundaryAtOrAfter(text, at);
    require(next <= text.size() && (at >= text.size() || next > at) &&
                next == model.characterStart(next),
            "the next character is no character start");
    require(boundary <= text.size() && boundary >= std::min(at, text.size()) &&
                boundary == model.characterStart(boundary),
            "a character boundary is none");
  }

  // The compiler's places, line 1 after a byte order mark.
  const CompilerLines compiler(text);
  size_t offset = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const size_t first = offset;
  SourcePos pos;
  for (;; ++offset) {
    if (offset % stride == 0 || offset == text.size()) {
      require(compiler.offsetOf(pos.line(), pos.column()) == offset,
              "a place of the compiler does not come back to its offset",
              [&] { return std::to_string(offset); });
    }
    if (offset == text.size()) break;
    pos = updatePosChar(pos, static_cast<unsigned char>(text[offset]));
  }
  for (const Position& position : probes) {
    const size_t found = compiler.offsetOf(position.line, position.character);
    require(found >= first && found <= text.size(), "a compiler's place outside the text");
  }
}

// ---- Sessions: what the server must answer

/// A message the server must send, in order.
struct Expected {
  enum class Kind { Error, Result, Published, Cleared };
  Kind kind;
  /// The request or notification it answers.
  const Sent* sent = nullptr;
  Json id{};
  int code = 0;
  std::string uri{};
  int64_t version = 0;
  /// The document's text when the message was served, when it was open.
  std::optional<std::string> text{};
};

class LifeCycle {
 public:
  explicit LifeCycle(const std::vector<Sent>& script) : script_(script) {}

  std::vector<Expected> expected;
  bool shutDown = false;

  /// Whether the model stopped at a raw message, after which it cannot
  /// tell what the server sends.
  bool stopped = false;

  void run() {
    for (size_t i = 0; i < script_.size() && !exited_ && !stopped; ++i) take(i);
  }

 private:
  void take(size_t index) {
    const Sent& sent = script_[index];
    switch (sent.kind) {
      case Sent::Kind::Raw: stopped = true; break;
      case Sent::Kind::Malformed: error(sent, nullptr, sent.refusal); break;
      case Sent::Kind::Request: request(index, sent); break;
      case Sent::Kind::Notification: notification(index, sent); break;
    }
  }

  void error(const Sent& sent, Json id, int code) {
    expected.push_back(
        {.kind = Expected::Kind::Error, .sent = &sent, .id = std::move(id), .code = code});
  }

  void request(size_t index, const Sent& sent) {
    const std::string& method = sent.method;
    if (later(index, [&](const Json& message) {
          const Json& params = field(message, "params");
          return field(message, "method") == "$/cancelRequest" && params.is_object() &&
                 field(params, "id") == sent.id;
        })) {
      return error(sent, sent.id, -32800);
    }
    if (!initialized_ && method != "initialize") return error(sent, sent.id, -32002);
    if (shutDown) return error(sent, sent.id, -32600);
    if (method == "initialize") {
      if (initialized_) return error(sent, sent.id, -32600);
      initialized_ = true;
    } else if (method == "shutdown") {
      shutDown = true;
      documents_.clear();
    } else if (method == "no/such/method") {
      return error(sent, sent.id, -32601);
    }
    Expected result{.kind = Expected::Kind::Result, .sent = &sent, .id = sent.id};
    if (sent.params.is_object() && sent.params.contains("textDocument")) {
      result.uri = sent.params["textDocument"]["uri"];
      const auto found = documents_.find(result.uri);
      if (found != documents_.end()) result.text = found->second;
    }
    expected.push_back(std::move(result));
  }

  void notification(size_t index, const Sent& sent) {
    if (sent.method == "exit") {
      exited_ = true;
      return;
    }
    if (!initialized_ || shutDown) return;
    const Json& params = sent.params;
    if (sent.method == "textDocument/didOpen") {
      const std::string uri = params["textDocument"]["uri"];
      documents_[uri] = params["textDocument"]["text"];
      publish(sent, uri, params["textDocument"]["version"]);
    } else if (sent.method == "textDocument/didChange") {
      const std::string uri = params["textDocument"]["uri"];
      const auto found = documents_.find(uri);
      if (found == documents_.end()) return;
      std::string& text = found->second;
      for (const Json& change : params["contentChanges"]) {
        if (!change.contains("range")) {
          text = change["text"];
          continue;
        }
        const TextModel model(text);
        const auto offset = [&](const Json& position) {
          return model.offsetOf(
              {position["line"].get<int64_t>(), position["character"].get<int64_t>()});
        };
        const size_t start = offset(change["range"]["start"]);
        const size_t end = std::max(start, offset(change["range"]["end"]));
        text.replace(start, end - start, change["text"].get<std::string>());
      }
      const bool changedLater = later(index, [&](const Json& message) {
        const Json& method = field(message, "method");
        const Json& document = field(field(message, "params"), "textDocument");
        return (method == "textDocument/didChange" || method == "textDocument/didClose") &&
               document.is_object() && field(document, "uri") == uri;
      });
      if (!changedLater) publish(sent, uri, params["textDocument"]["version"]);
    } else if (sent.method == "textDocument/didClose") {
      const std::string uri = params["textDocument"]["uri"];
      if (documents_.erase(uri) != 0) {
        expected.push_back({.kind = Expected::Kind::Cleared, .sent = &sent, .uri = uri});
      }
    }
  }

  void publish(const Sent& sent, const std::string& uri, int64_t version) {
    expected.push_back({.kind = Expected::Kind::Published,
                        .sent = &sent,
                        .uri = uri,
                        .version = version,
                        .text = documents_[uri]});
  }

  // Whether a message after the one at `index`, whatever it is, is one
  // that `is`, as the server looks at the messages waiting.
  template <class Is>
  bool later(size_t index, Is is) const {
    for (size_t i = index + 1; i < script_.size(); ++i) {
      if (script_[i].message.is_object() && is(script_[i].message)) return true;
    }
    return false;
  }

  const std::vector<Sent>& script_;
  std::map<std::string, std::string> documents_;
  bool initialized_ = false;
  bool exited_ = false;
};

// ---- Sessions: checking what the server sent

/// The offsets of a range of the model's text, between characters and in
/// order.
std::pair<size_t, size_t> requireRange(const Json& range, const TextModel& model,
                                       std::string_view what) {
  const auto offset = [&](const Json& position) -> std::optional<size_t> {
    const Json& line = field(position, "line");
    const Json& character = field(position, "character");
    if (!line.is_number_integer() || !character.is_number_integer()) return std::nullopt;
    return model.exactOffsetOf({line.get<int64_t>(), character.get<int64_t>()});
  };
  const std::optional<size_t> start = offset(field(range, "start"));
  const std::optional<size_t> end = offset(field(range, "end"));
  require(start && end && *start <= *end, what,
          [&] { return range.dump() + "\nof the text " + Json(std::string(model.text())).dump(); });
  return {*start, *end};
}

Json rangeJson(const TextModel& model, const Span& span) {
  const Position start = model.positionOf(span.start);
  const Position end = model.positionOf(span.end);
  return {{"start", {{"line", start.line}, {"character", start.character}}},
          {"end", {{"line", end.line}, {"character", end.character}}}};
}

/// A compiler's text as the server sends it (Connection::send): each
/// maximal part of an ill-formed UTF-8 sequence (the longest start of a
/// well-formed one, or else a single byte) made U+FFFD, every other byte as
/// it is. A message quotes a name's bytes, and a name may stop inside a
/// character: "true" and the first byte of a no-break space.
std::string asSent(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string sent;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The bytes after the lead and the range of the first of them; the
    // others are 0x80 to 0xBF.
    size_t more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1;
    else if (lead == 0xE0) more = 2, low = 0xA0;
    else if (lead == 0xED) more = 2, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) more = 2;
    else if (lead == 0xF0) more = 3, low = 0x90;
    else if (lead == 0xF4) more = 3, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) more = 3;
    if (lead < 0x80) {
      sent += text[i++];
      continue;
    }
    size_t length = 1;
    while (length <= more && i + length < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + length]);
      if (next < (length == 1 ? low : 0x80) || next > (length == 1 ? high : 0xBF)) break;
      ++length;
    }
    if (more > 0 && length == more + 1) {
      sent.append(text.substr(i, length));
    } else {
      sent.append(kReplacement);
    }
    i += length;
  }
  return sent;
}

void requirePublished(const Json& message, const Expected& expected) {
  const auto shown = [&] { return message.dump(); };
  require(field(message, "method") == "textDocument/publishDiagnostics",
          "diagnostics expected, another message sent", shown);
  const Json& params = field(message, "params");
  const Json& sent = field(params, "diagnostics");
  require(field(params, "uri") == expected.uri && sent.is_array(),
          "diagnostics of another document", shown);
  if (expected.kind == Expected::Kind::Cleared) {
    require(sent.empty() && !params.contains("version"),
            "a closed document's diagnostics not cleared", shown);
    return;
  }
  require(field(params, "version") == expected.version, "diagnostics of another version", shown);
  const TextModel model(*expected.text);
  const std::vector<Diagnostic> diagnostics = diagnose(*expected.text, 1000);
  require(sent.size() == diagnostics.size(), "another number of diagnostics than the text has",
          shown);
  for (size_t i = 0; i < diagnostics.size(); ++i) {
    const Diagnostic& diagnostic = diagnostics[i];
    require(field(sent[i], "message") == asSent(diagnostic.message),
            "another diagnostic than the text's", shown);
    require(field(sent[i], "range") == rangeJson(model, diagnostic.span),
            "a diagnostic at another range than the text's", shown);
    requireRange(field(sent[i], "range"), model, "a diagnostic's range is none of the text");
    if (diagnostic.hint) {
      const Json& location = field(item(field(sent[i], "relatedInformation"), 0), "location");
      require(field(location, "range") == rangeJson(model, diagnostic.hint->span) &&
                  field(location, "uri") == expected.uri,
              "a hint at another range than the text's", shown);
      require(field(item(field(sent[i], "relatedInformation"), 0), "message") ==
                  asSent("hint: " + diagnostic.hint->text),
              "another hint than the text's", shown);
      requireRange(field(location, "range"), model, "a hint's range is none of the text");
    }
  }
}

void requireLocations(const Json& locations, const Expected& expected, const TextModel& model) {
  require(locations.is_array(), "locations that are no array", [&] { return locations.dump(); });
  for (const Json& location : locations) {
    require(field(location, "uri") == expected.uri, "a location in another document",
            [&] { return location.dump(); });
    requireRange(field(location, "range"), model, "a location's range is none of the text");
  }
}

void requireEdits(const Json& edits, const TextModel& model, std::string_view what) {
  require(edits.is_array(), what, [&] { return edits.dump(); });
  for (const Json& edit : edits) {
    requireRange(field(edit, "range"), model, what);
    require(field(edit, "newText").is_string(), what, [&] { return edit.dump(); });
  }
}

void requireResult(const Json& message, const Expected& expected) {
  const auto shown = [&] { return message.dump(); };
  const std::string& method = expected.sent->method;
  const Json& params = expected.sent->params;
  const bool positionIsNone = params.is_object() && params.contains("position") &&
                              params["position"].is_string();
  if (message.contains("error")) {
    const Json& code = field(field(message, "error"), "code");
    // A rename is refused with its reason, and so is one in a document
    // that is not open; a position that is no position is invalid.
    const bool refused =
        (method == "textDocument/rename" && code == -32803) ||
        (method == "textDocument/prepareRename" && expected.text && code == -32803) ||
        (positionIsNone && expected.text && code == -32602);
    require(refused, "an error reply to a request the server serves", shown);
    return;
  }
  require(message.contains("result"), "a reply without a result or an error", shown);
  const Json& result = field(message, "result");
  if (method == "initialize") {
    require(result.contains("capabilities"), "an initialize without capabilities", shown);
    return;
  }
  if (method == "shutdown") {
    require(result.is_null(), "a shutdown's result is not null", shown);
    return;
  }
  if (!expected.text) {
    require(result.is_null() && method != "textDocument/rename",
            "a result for a document that is not open", shown);
    return;
  }
  require(!positionIsNone, "a position that is no position served", shown);
  const TextModel model(*expected.text);
  if (method == "textDocument/hover" || method == "textDocument/prepareRename") {
    if (!result.is_null()) {
      requireRange(field(result, "range"), model, "a range that is none of the text");
    }
  } else if (method == "textDocument/definition" || method == "textDocument/references") {
    if (!result.is_null()) requireLocations(result, expected, model);
  } else if (method == "textDocument/documentSymbol") {
    require(result.is_array(), "symbols that are no array", shown);
    for (const Json& symbol : result) {
      const auto [start, end] =
          requireRange(field(symbol, "range"), model, "a symbol's range is none of the text");
      const auto [from, to] = requireRange(field(symbol, "selectionRange"), model,
                                           "a symbol's name is at no range of the text");
      require(start <= from && to <= end, "a symbol's name outside its range", shown);
    }
  } else if (method == "textDocument/rename") {
    const Json& edits = field(field(result, "changes"), expected.uri);
    requireEdits(edits, model, "a rename's edit is none of the text");
    std::optional<std::string_view> renamed;
    size_t after = 0;
    for (const Json& edit : edits) {
      const auto [start, end] =
          requireRange(field(edit, "range"), model, "a rename's edit is none of the text");
      const std::string_view covered = model.text().substr(start, end - start);
      require(!renamed || *renamed == covered, "a rename's edits cover different texts", shown);
      require(start >= after && field(edit, "newText") == params["newName"],
              "a rename's edits overlap or write another name", shown);
      renamed = covered;
      after = end;
    }
  } else if (method == "textDocument/completion") {
    require(field(result, "items").is_array(), "a completion without items", shown);
  } else if (method == "textDocument/codeAction") {
    require(result.is_array(), "code actions that are no array", shown);
    for (const Json& action : result) {
      requireEdits(field(field(field(action, "edit"), "changes"), expected.uri), model,
                   "a quick fix's edit is none of the text");
    }
  }
}

/// The messages the server wrote, each framed with its Content-Length.
std::vector<Json> readMessages(std::string_view output) {
  std::vector<Json> messages;
  constexpr std::string_view kHead = "Content-Length: ";
  while (!output.empty()) {
    const size_t end = output.find("\r\n\r\n");
    require(output.starts_with(kHead) && end != std::string_view::npos,
            "a message without its header", output.substr(0, 100));
    const std::string digits(output.substr(kHead.size(), end - kHead.size()));
    require(!digits.empty() && digits.size() < 10 &&
                digits.find_first_not_of("0123456789") == std::string::npos,
            "a header without a length", digits);
    const size_t length = std::stoul(digits);
    require(end + 4 + length <= output.size(), "a message shorter than its header says");
    Json message = Json::parse(output.substr(end + 4, length), nullptr, false);
    require(!message.is_discarded() && field(message, "jsonrpc") == "2.0",
            "a message that is no JSON-RPC object", output.substr(end + 4, length));
    messages.push_back(std::move(message));
    output.remove_prefix(end + 4 + length);
  }
  return messages;
}

int memoryFile(const char* name) {
  const int fd = memfd_create(name, 0);
  if (fd < 0) violated("no memory file");
  return fd;
}

void checkSession(Bytes& in) {
  ScriptWriter script(in);
  script.write();
  LifeCycle model(script.sent);
  model.run();

  static const int input = memoryFile("lsp_fuzz_input");
  static const int output = memoryFile("lsp_fuzz_output");
  require(ftruncate(input, 0) == 0 && ftruncate(output, 0) == 0 &&
              pwrite(input, script.bytes.data(), script.bytes.size(), 0) ==
                  static_cast<ssize_t>(script.bytes.size()) &&
              lseek(input, 0, SEEK_SET) == 0 && lseek(output, 0, SEEK_SET) == 0,
          "the memory files cannot be prepared");
  const int status = serve(input, output);
  std::string written(static_cast<size_t>(lseek(output, 0, SEEK_END)), '\0');
  require(pread(output, written.data(), written.size(), 0) == static_cast<ssize_t>(written.size()),
          "the server's output cannot be read");

  const std::vector<Json> messages = readMessages(written);
  size_t next = 0;
  for (const Expected& expected : model.expected) {
    require(next < messages.size(), "a message the server did not send", [&] {
      return expected.sent->method + " " + expected.sent->params.dump().substr(0, 200);
    });
    const Json& message = messages[next++];
    switch (expected.kind) {
      case Expected::Kind::Error:
        require(field(message, "id") == expected.id &&
                    field(field(message, "error"), "code") == expected.code,
                "another reply than the error expected", [&] {
                  return message.dump() + "\nexpected " + std::to_string(expected.code) + " for " +
                         expected.id.dump();
                });
        break;
      case Expected::Kind::Result:
        require(field(message, "id") == expected.id && message.contains("id"),
                "another reply than the one expected",
                [&] { return message.dump() + "\nexpected a reply to " + expected.id.dump(); });
        requireResult(message, expected);
        break;
      case Expected::Kind::Published:
      case Expected::Kind::Cleared: requirePublished(message, expected); break;
    }
  }
  // After a raw message, anything framed may come.
  if (model.stopped) return;
  require(next == messages.size(), "a message that the server should not have sent",
          [&] { return messages[next].dump(); });
  require(status == (model.shutDown ? 0 : 1),
          "the exit status does not tell whether the server was shut down");
}

}  // namespace
}  // namespace dodar::lsp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  dodar::lsp::fuzz::Bytes in(input);
  if (!input.empty() && input.front() % 4 == 3) {
    in.next();
    const std::string_view text = input.substr(std::min(input.size(), size_t{17}));
    dodar::lsp::fuzz::checkPositions(in, text);
  } else {
    dodar::lsp::fuzz::checkSession(in);
  }
  return 0;
}
