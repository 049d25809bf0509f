// The language server fuzz target's scripts: the bytes of an input read as
// a client's messages (see lsp_fuzz.cc), each framed as the protocol frames
// it and noted for the target's model of the server. Each message is a byte
// for what it is, then bytes for its parameters; an input that ends early
// reads as zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/connection.h"
#include "lsp/positions.h"
#include "tests/fuzz/lsp_text_model.h"

namespace dodar::lsp::fuzz {

/// Reads the input a byte at a time; zeros once it is spent.
class Bytes {
 public:
  // Keeps only a view, so the input's memory must outlive the reader and every view that take()
  // hands out.
  explicit Bytes(std::string_view data) : rest_(data) {}
  bool empty() const { return rest_.empty(); }
  uint8_t next() {
    if (rest_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }
  // substr cuts a count larger than what is left, so this may return fewer bytes than asked, or
  // none. Unlike next(), it never pads with zeros.
  std::string_view take(size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view rest_;
};

// Pieces of the texts of a session.
constexpr std::string_view kPieces[] = {
    "state ",
    "main",
    "call ",
    "return ",
    "true",
    "false",
    "then",
    "else",
    " { ",
    " }",
    "{",
    "}",
    ";",
    " ",
    "\t",
    "\n",
    "\r",
    "\r\n",
    "//",
    "/*",
    "*/",
    "move_left",
    "move_rihgt",
    "pick_up_left",
    "if_empty_left",
    "remember",
    "recall",
    "walk",
    "Walk",
    "x",
    "Main",
    "Return",
    "cal",
    "\xC3\xA9",
    "\xE2\x82\xAC",
    "\xF0\x9D\x84\x9E",
    "\xC2\xA0",
    "\xC3\xAA",
    "\xEF\xBB\xBF",
    "state main { call walk; return true; }\n",
    "state walk { call move_right; then { return false; } return true; }\r\n",
    "call move_left;",
    "return true;",
    "then { ",
    "} else { ",
    "0",
    "_",
    "BEGIN"};
// With 48 pieces, the 128 byte values that pieces() maps here by remainder don't fall evenly:
// entries 0 to 31 get three values each, the rest two. Adding or moving an entry changes what
// existing inputs mean.
constexpr size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

constexpr std::string_view kNewNames[] = {"go", "walk",      "main",  "x1",   "1x", "\xC3\xA9",
                                          "",   "move_left", "BEGIN", "Walk", "a_b"};
constexpr std::string_view kUris[] = {"file:///a.kog", "file:///b.kog"};

// A text as nlohmann/json reads and writes it: valid UTF-8, each byte of a
// sequence that is not made a "?".
inline std::string validUtf8(std::string_view bytes) {
  std::string text;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    uint32_t code = 0;
    // Leads that match no branch keep length 0 and so count as invalid: stray continuation bytes,
    // 0xC0 and 0xC1 (which only begin overlong forms), and 0xF5 upwards.
    if (c < 0x80) length = 1, code = c;
    else if (c >= 0xC2 && c <= 0xDF) length = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, code = c & 0x07;
    // The length is checked against the end before the loop reads any following byte.
    bool valid = length > 0 && i + length <= bytes.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = continues(next);
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, surrogates and codes past 0x10FFFF. ED A0 80, for example, decodes
    // to 0xD800 and is refused.
    valid = valid && !(length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) &&
            !(length == 4 && (code < 0x10000 || code > 0x10FFFF));
    if (valid) {
      text.append(bytes.substr(i, length));
      i += length;
    } else {
      text += '?';
      ++i;
    }
  }
  return text;
}

// Content-Length counts the bytes of the body, not its characters, which is what
// std::string::size() gives.
inline std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string nested(size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

/// One message of the script, as the model takes it.
struct Sent {
  /// A message of the client's own making is raw: the model cannot tell
  /// what it does.
  enum class Kind { Request, Notification, Malformed, Raw };
  Kind kind;
  std::string method{};
  // Set only for a Request. Since 0 is also the first id handed out, check the kind before relying
  // on it.
  int64_t id = 0;
  Json params{};
  /// For a malformed message, the error code of its reply.
  int refusal = 0;
  /// The message as the server reads it; discarded when it cannot.
  Json message = Json(Json::value_t::discarded);
};

/// How deep the arrays and objects of a value nest, the value being 1.
inline size_t depthOf(const Json& value) {
  size_t deepest = 0;
  std::vector<std::pair<const Json*, size_t>> open = {{&value, 1}};
  while (!open.empty()) {
    // This must be a copy: pop_back() destroys the entry, and a reference would dangle.
    const auto [at, depth] = open.back();
    open.pop_back();
    if (!at->is_structured()) continue;
    deepest = std::max(deepest, depth);
    for (const Json& inner : *at) open.push_back({&inner, depth + 1});
  }
  return deepest;
}

// The methods of raw messages, whose parameters are the input's bytes.
constexpr std::string_view kRawMethods[] = {"textDocument/didOpen",
                                            "textDocument/didChange",
                                            "textDocument/didClose",
                                            "textDocument/hover",
                                            "textDocument/completion",
                                            "textDocument/definition",
                                            "textDocument/references",
                                            "textDocument/rename",
                                            "textDocument/prepareRename",
                                            "textDocument/documentSymbol",
                                            "textDocument/codeAction",
                                            "$/cancelRequest",
                                            "initialize",
                                            "shutdown",
                                            "exit"};

// Turns the input into one session. Each message is appended to `bytes` as framed text and to
// `sent` as one entry, in the same order, while texts_ follows the documents so that later
// positions land in or near real text.
class ScriptWriter {
 public:
  std::string bytes;
  std::vector<Sent> sent;

  // Holds the reader by reference, so it must outlive the writer; what write() leaves unread stays
  // in it.
  explicit ScriptWriter(Bytes& in) : in_(in) {}

  void write() {
    // Bits 2 to 4 of the first byte decide. One value in eight, such as 0 to 3, skips the
    // handshake, so requests can also come before initialize. An empty input reads as 0 and gives
    // an empty script.
    if ((in_.next() >> 2) % 8 != 0) {
      request("initialize", {{"capabilities", Json::object()}});
      notification("initialized", Json::object());
    }
    // The size is checked before each message, so the last one may pass the limit. Without the
    // empty() check, a spent input would go on adding messages read from zeros.
    for (int count = 0; count < 32 && !in_.empty() && bytes.size() < kLongestScript; ++count) {
      message(in_.next());
    }
  }

 private:
  // A script longer than this might not be read whole before the first
  // message is served, and then cancellations would come too late.
  static constexpr size_t kLongestScript = size_t{256} << 10;

  // The values are the remainders that message() switches on, so the order is part of the input
  // format, and kOps must stay last to be their count.
  enum Op {
    kOpen,
    kOpenRaw,
    kChangeWhole,
    kChangeRanges,
    kHover,
    kCompletion,
    kDefinition,
    kReferences,
    kSymbols,
    kPrepareRename,
    kRename,
    kCodeAction,
    kClose,
    kCancel,
    kDeep,
    kGarbage,
    kShutdown,
    kExit,
    kInitialize,
    kInvalidParams,
    kUnknownMethod,
    kOps
  };

  void message(uint8_t op) {
    // One byte picks both the operation and the document: with 21 operations, 25 gives remainder
    // 4, a hover, and quotient 1, the second URI.
    const std::string uri(kUris[(op / kOps) % 2]);
    const Json document = {{"uri", uri}};
    switch (op % kOps) {
      case kOpen:
      case kOpenRaw: {
        std::string text = op % kOps == kOpen ? pieces() : raw();
        // Also replaces the text of a document that is already open; nothing here keeps opens and
        // closes in pairs.
        texts_[uri] = text;
        notification(
            "textDocument/didOpen",
            {{"textDocument",
              {{"uri", uri}, {"languageId", "zevarev"}, {"version", ++version_}, {"text", text}}}});
        break;
      }
      case kChangeWhole:
      case kChangeRanges: {
        Json changes = Json::array();
        // A ranged change carries one to three edits, and each is aimed at the text the one before
        // it left, since the protocol applies them in order.
        const int count = op % kOps == kChangeWhole ? 1 : 1 + in_.next() % 3;
        for (int i = 0; i < count; ++i) {
          // For a document that is not open, this creates an empty text, and the change is sent
          // all the same.
          std::string& text = texts_[uri];
          if (op % kOps == kChangeWhole || in_.next() % 5 == 0) {
            text = pieces();
            changes.push_back({{"text", text}});
            continue;
          }
          // The model is a view of `text`, so both offsets must be worked out before replace()
          // changes the string beneath it.
          const TextModel model(text);
          Json range = rangeIn(model);
          const std::string inserted = pieces();
          const size_t start = model.offsetOf(positionFrom(range["start"]));
          // The range may run backwards. It then counts as an insertion at its start; without the
          // max, end - start would wrap around and replace() would cut the rest of the text.
          const size_t end = std::max(start, model.offsetOf(positionFrom(range["end"])));
          text.replace(start, end - start, inserted);
          changes.push_back({{"range", std::move(range)}, {"text", inserted}});
        }
        notification("textDocument/didChange",
                     {{"textDocument", {{"uri", uri}, {"version", ++version_}}},
                      {"contentChanges", std::move(changes)}});
        break;
      }
      case kHover:
      case kDefinition:
      case kPrepareRename: {
        static constexpr const char* kMethods[] = {"textDocument/hover", "textDocument/definition",
                                                   "textDocument/prepareRename"};
        const int which = op % kOps == kHover ? 0 : op % kOps == kDefinition ? 1 : 2;
        request(kMethods[which], {{"textDocument", document}, {"position", positionIn(uri)}});
        break;
      }
      case kCompletion: {
        Json params = {{"textDocument", document}, {"position", positionIn(uri)}};
        // 0 leaves the context out; 1 and 2 are sent as the trigger kind.
        if (const int kind = in_.next() % 3; kind > 0) params["context"] = {{"triggerKind", kind}};
        request("textDocument/completion", std::move(params));
        break;
      }
      case kReferences:
        // Elements of a braced list are evaluated left to right, so the position takes its bytes
        // before includeDeclaration does.
        request("textDocument/references",
                {{"textDocument", document},
                 {"position", positionIn(uri)},
                 {"context", {{"includeDeclaration", in_.next() % 2 == 0}}}});
        break;
      case kSymbols: request("textDocument/documentSymbol", {{"textDocument", document}}); break;
      case kRename: {
        const std::string_view name = kNewNames[in_.next() % std::size(kNewNames)];
        request("textDocument/rename",
                {{"textDocument", document}, {"position", positionIn(uri)}, {"newName", name}});
        break;
      }
      case kCodeAction:
        request("textDocument/codeAction", {{"textDocument", document},
                                            {"range", rangeIn(TextModel(texts_[uri]))},
                                            {"context", {{"diagnostics", Json::array()}}}});
        break;
      case kClose:
        // Requests may still name the closed document; their positions are then picked in an empty
        // text.
        texts_.erase(uri);
        notification("textDocument/didClose", {{"textDocument", document}});
        break;
      // Aims at one of the last three ids handed out. Before the first request, it gives -1 to -3,
      // which belong to none.
      case kCancel: notification("$/cancelRequest", {{"id", lastId_ - in_.next() % 3}}); break;
      case kDeep: {
        // The message and its parameters are two levels, the method one.
        const size_t depth = 1 + size_t{in_.next()} * 2;
        if (depth % 4 == 1) {
          // Too deep a message is refused as unparsable (-32700); a shallower one parses, but its
          // method is no string, which makes it an invalid request (-32600).
          const bool refused = 1 + depth > Connection::kDeepestNesting;
          malformed(frame(R"({"jsonrpc":"2.0","method":)" + nested(depth) + "}"),
                    refused ? -32700 : -32600);
        } else if (2 + depth > Connection::kDeepestNesting) {
          malformed(frame(R"({"jsonrpc":"2.0","method":"x/deep","params":{"a":)" + nested(depth) +
                          "}}"),
                    -32700);
        } else {
          notification("x/deep", {{"a", Json::parse(nested(depth))}});
        }
        break;
      }
      case kGarbage:
        // Cases 0 to 3 have a correct frame around a bad body. The last has a header block without
        // Content-Length and no body, so the next message starts right after it.
        switch (in_.next() % 5) {
          case 0: malformed(frame(R"({"jsonrpc":)"), -32700); break;
          case 1: malformed(frame("[1,2]"), -32600); break;
          case 2: malformed(frame(R"({"jsonrpc":"2.0","id":{},"method":"x"})"), -32600); break;
          case 3: malformed(frame(R"({"jsonrpc":"2.0","method":5})"), -32600); break;
          default: malformed("X-Nothing: 1\r\n\r\n", -32700); break;
        }
        break;
      case kShutdown: request("shutdown", nullptr); break;
      // Only one value in four sends a plain exit, after which a server need not read on; the
      // others mostly let the session continue.
      case kExit:
        switch (in_.next() % 4) {
          case 0: notification("exit", Json::object()); break;
          case 1: rawMessage(); break;
          default: notification("initialized", Json::object()); break;
        }
        break;
      case kInitialize: request("initialize", {{"capabilities", Json::object()}}); break;
      case kInvalidParams:
        request("textDocument/hover", {{"textDocument", document}, {"position", "here"}});
        break;
      // Reached only for kUnknownMethod, as every other remainder has its own case.
      default: request("no/such/method", Json::object()); break;
    }
  }

  void request(const std::string& method, Json params) {
    const int64_t id = ++lastId_;
    // The parameters are copied here because both the message and the entry in `sent` keep them;
    // the text is dumped before either is moved away.
    Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
    bytes += frame(message.dump());
    sent.push_back({.kind = Sent::Kind::Request,
                    .method = method,
                    .id = id,
                    .params = std::move(params),
                    .message = std::move(message)});
  }
  void notification(const std::string& method, Json params) {
    Json message = {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
    bytes += frame(message.dump());
    sent.push_back({.kind = Sent::Kind::Notification,
                    .method = method,
                    .params = std::move(params),
                    .message = std::move(message)});
  }
  // A message of a method, with an id or none, whose parameters are the
  // bytes of the input as they are.
  void rawMessage() {
    const uint8_t which = in_.next();
    const std::string_view method = kRawMethods[which % std::size(kRawMethods)];
    // The quotient by the 15 methods decides on the id: 3 is a hover with an id, 18 the same hover
    // without one.
    const bool withId = which / std::size(kRawMethods) % 2 == 0;
    // The length byte is read before take() runs, so the parameters are at most the 255 bytes
    // after it.
    const std::string_view params = in_.take(in_.next());
    // The parameters are pasted in unescaped, so they may break the JSON or close the object early
    // and add members. With none at all, the body does not parse.
    const std::string body =
        R"({"jsonrpc":"2.0",)" +
        (withId ? R"("id":)" + std::to_string(++lastId_) + "," : std::string()) + R"("method":")" +
        std::string(method) + R"(","params":)" + std::string(params) + "}";
    bytes += frame(body);
    // With exceptions turned off, a body that does not parse comes back discarded instead of
    // throwing.
    Json message = Json::parse(body, nullptr, false);
    // JSON nested past the connection's limit is noted as unreadable too, as for the deep messages
    // of kDeep.
    if (!message.is_discarded() && depthOf(message) > Connection::kDeepestNesting) {
      message = Json(Json::value_t::discarded);
    }
    sent.push_back({.kind = Sent::Kind::Raw, .message = std::move(message)});
  }
  void malformed(const std::string& framed, int code) {
    bytes += framed;
    sent.push_back({.kind = Sent::Kind::Malformed, .refusal = code});
  }

  std::string pieces() {
    std::string text;
    // Up to 47 pieces. If the input runs out on the way, the zeros read each add the first piece,
    // "state ".
    for (int count = in_.next() % 48; count > 0; --count) {
      const uint8_t piece = in_.next();
      if (piece < 0x80) {
        text += kPieces[piece % kPieceCount];
      } else {
        // Dropping the top bit leaves plain ASCII, control characters included, so the text stays
        // valid UTF-8 and can be dumped.
        text += static_cast<char>(piece & 0x7F);
      }
    }
    return text;
  }
  std::string raw() {
    // The low byte comes first: 0x10 then 0x01 asks for 272 bytes, and take() gives fewer if fewer
    // are left.
    const size_t low = in_.next();
    const size_t length = low | (size_t{in_.next()} << 8);
    return validUtf8(in_.take(length));
  }

  static Position positionFrom(const Json& position) {
    return {position["line"].get<int64_t>(), position["character"].get<int64_t>()};
  }
  // A position near the text's lines and characters, or one far outside.
  Json positionIn(const TextModel& model) {
    // Both bytes are read whatever they pick, so a position always takes two bytes of the input.
    const uint8_t lineByte = in_.next();
    const uint8_t characterByte = in_.next();
    const int64_t line = lineByte == 255   ? int64_t{1} << 40
                         : lineByte == 254 ? -1
                                           : lineByte % static_cast<int64_t>(model.lines() + 1);
    // unitsOfLine() does not check its index, so a line outside the text must not reach it and
    // counts as empty.
    const int64_t units =
        line >= 0 && static_cast<size_t>(line) < model.lines() ? model.unitsOfLine(line) : 0;
    // Reaches up to two units past the end of the line: with 5 units, the characters run from 0 to
    // 7. It may also fall inside a character that is two units wide.
    const int64_t character = characterByte == 255   ? int64_t{1} << 40
                              : characterByte == 254 ? -3
                                                     : characterByte % (units + 3);
    return {{"line", line}, {"character", character}};
  }
  Json positionIn(const std::string& uri) { return positionIn(TextModel(texts_[uri])); }
  // The two ends are picked independently, so the end may come before the start; callers that cut
  // text must allow for that.
  Json rangeIn(const TextModel& model) {
    Json start = positionIn(model);
    return {{"start", std::move(start)}, {"end", positionIn(model)}};
  }

  Bytes& in_;
  // The texts as they are once every message is taken, to aim at.
  std::map<std::string, std::string> texts_;
  // One counter serves both documents, so the versions of each only grow, even across a close and
  // a new open.
  int64_t version_ = 0;
  // Raised before use, so the first request has id 0. Raw messages with an id draw from it too,
  // which keeps the ids handed out here distinct.
  int64_t lastId_ = -1;
};

}  // namespace dodar::lsp::fuzz
