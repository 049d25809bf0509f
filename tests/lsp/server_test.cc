// The server on pipes: a script of the client's bytes in, every message out.
// The protocol's edges are here and in tests/lsp/protocol_test.js (with
// vscode-jsonrpc); the editors' view of it in tests/lsp/nvim_test.lua.
#include "lsp/server.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/connection.h"

namespace dodar::lsp {
namespace {

using Json = nlohmann::json;

// The length counts the body's bytes, not its characters: `[1,2]` is 5, and an "é" in UTF-8 adds
// 2. The body goes in unchecked, so a test can also frame text that is no JSON.
std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
// dump() throws on a string that is not valid UTF-8, so a document sent through `open` must be
// valid UTF-8 as a whole, even where the compiler will cut a name in the middle of a character.
std::string frameJson(const Json& message) { return frame(message.dump()); }

std::string request(int id, const std::string& method, const Json& params = Json::object()) {
  return frameJson(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}
std::string notification(const std::string& method, const Json& params = Json::object()) {
  return frameJson(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

// Takes id 0, so the scripts number their own requests from 1 and `reply` never confuses the two.
std::string initialize() { return request(0, "initialize", {{"capabilities", Json::object()}}); }
// The scripts' other messages name the default uri literally; a test that opens another one must
// pass it there too.
std::string open(const std::string& text, const std::string& uri = "file:///p.kog") {
  return notification(
      "textDocument/didOpen",
      {{"textDocument",
        {{"uri", uri}, {"languageId", "zevarev"}, {"version", 1}, {"text", text}}}});
}

// What one run of the server left behind: the value `serve` returned, and its messages in the
// order they were written. The status stays -1 until `serve` has returned.
struct Session {
  int status = -1;
  std::vector<Json> messages;

  // The reply to request `id`.
  const Json* reply(int id) const {
    for (const Json& message : messages) {
      // The contains() check comes first because operator[] on a const object must not be given a
      // missing key, and notifications have no id. An error reply with a null id equals no number,
      // so it is never found here. The pointer is into `messages` and lasts as long as the session
      // does.
      if (message.contains("id") && message["id"] == id) return &message;
    }
    return nullptr;
  }
  std::vector<Json> published() const {
    std::vector<Json> found;
    for (const Json& message : messages) {
      // Replies have no method; value() gives them the empty string instead of throwing.
      if (message.value("method", "") == "textDocument/publishDiagnostics") {
        found.push_back(message["params"]);
      }
    }
    return found;
  }
};

// Runs the server on `input` (then the end of the input) and reads every
// message it writes.
Session serveScript(const std::string& input, bool closeOutput = false) {
  // `in` carries the script to the server and `out` its messages back; index 0 is the end to read,
  // 1 the end to write. The checks below are EXPECT, as ASSERT cannot be used in a function that
  // returns a value.
  int in[2], out[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  Session session;
  // The server gets its own thread because a pipe holds only so much: this thread must be able to
  // feed the script while the server is already reading it.
  std::thread server([&] {
    session.status = serve(in[0], out[1]);
    // The reader's loop ends only when the last write end of `out` is closed; without this, its
    // join would wait forever.
    close(out[1]);
    // A server that stopped reading early must not leave the script's
    // writer waiting (its writes fail instead: serve ignores SIGPIPE).
    close(in[0]);
  });
  std::string output;
  // The output is drained while the script is still being written. If it were read only
  // afterwards, a server with many replies would block on a full `out`, stop reading `in`, and
  // leave the writer below blocked as well.
  std::thread reader([&] {
    if (closeOutput) {
      // With no read end left, the server's writes to `out` fail, as they do when a client has
      // gone away. `output` then stays empty and the session has no messages.
      close(out[0]);
      return;
    }
    char buffer[65536];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<size_t>(got));
    close(out[0]);
  });
  // write() may take only part of what is left, so the loop goes on from where it stopped. A
  // failed write means that the server has closed its input; the rest of the script is dropped and
  // the run still finishes normally.
  for (size_t written = 0; written < input.size();) {
    const ssize_t put = write(in[1], input.data() + written, input.size() - written);
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  // This is the end of the input for the server. It has to come before the join, or a server whose
  // script has no `exit` would wait for more bytes and never return.
  close(in[1]);
  server.join();
  // After both joins no other thread touches `session.status` or `output`, so they can be read
  // without a lock.
  reader.join();
  std::string_view rest = output;
  while (!rest.empty()) {
    const size_t end = rest.find("\r\n\r\n");
    EXPECT_NE(end, std::string_view::npos);
    if (end == std::string_view::npos) break;
    // 16 is the length of "Content-Length: ", which must be the only header. For `Content-Length:
    // 5`, a blank line and `[1,2]`, `end` is 17, the digits are the one character at 16, the body
    // starts at 21 and the next message at 26.
    const size_t length = std::stoul(std::string(rest.substr(16, end - 16)));
    // parse() throws on bytes that are not valid UTF-8, so each run also checks the encoding of
    // what the server sends.
    session.messages.push_back(Json::parse(rest.substr(end + 4, length)));
    rest.remove_prefix(end + 4 + length);
  }
  return session;
}

TEST(ServerTest, DiagnosticsOnOpenAndChangeAtUtf16Ranges) {
  // The second line is a tab, `call fête;`, a space and `call x;`, 19 UTF-16 units in all. The
  // change starts at 12, the second `call`, and ends at 20, past the line's end. It removes `call
  // x;`, and only the report of `fête` is left.
  const Session session = serveScript(
      initialize() + open("state main {\n\tcall f\xC3\xAAte; call x;\n return true;\n}\n") +
      notification("textDocument/didChange",
                   {{"textDocument", {{"uri", "file:///p.kog"}, {"version", 2}}},
                    {"contentChanges",
                     {{{"range",
                        {{"start", {{"line", 1}, {"character", 12}}},
                         {"end", {{"line", 1}, {"character", 20}}}}},
                       {"text", ""}}}}}) +
      request(1, "shutdown") + notification("exit"));
  // `shutdown` came before `exit`, so the status is 0; scripts that end without a shutdown expect
  // 1.
  EXPECT_EQ(session.status, 0);
  const std::vector<Json> published = session.published();
  ASSERT_EQ(published.size(), 2u);
  const Json& first = published[0]["diagnostics"];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]["message"], "State 'f\xC3\xAAte' not declared.");
  EXPECT_EQ(first[0]["range"]["start"], (Json{{"line", 1}, {"character", 1}}));
  EXPECT_EQ(first[0]["range"]["end"], (Json{{"line", 1}, {"character", 5}}));
  // "call fête; " is eleven characters, thirteen bytes.
  EXPECT_EQ(first[1]["range"]["start"], (Json{{"line", 1}, {"character", 12}}));
  const Json& second = published[1]["diagnostics"];
  EXPECT_EQ(published[1]["version"], 2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["message"], "State 'f\xC3\xAAte' not declared.");
}

TEST(ServerTest, TextThatIsNoUtf8IsSentWithReplacementCharacters) {
  // The compiler reads bytes, and a name ends at the first byte that is no
  // name byte of ZEVAREV: at 0xA0, a no-break space, in the second, third
  // or fourth byte of a character. What was read of that character is no
  // UTF-8, and goes out as one U+FFFD; every other character as it is.
  const std::string kFffd = "\xEF\xBF\xBD";
  // In the first case the name takes in 0xC2 and ends at 0xA0, so it is `true` and a lone 0xC2,
  // sent as one U+FFFD. In the second, 0xE2 0xBC are read before the 0xA0, and the two bytes
  // together still give one U+FFFD. The last case has no 0xA0: its name is read whole and sent
  // unchanged.
  const struct {
    std::string text;
    std::string name;  // as sent
  } kCases[] = {
      {"state true\xC2\xA0{ }", "true" + kFffd},
      {"state x\xE2\xBC\xA0{ }", "x" + kFffd},
      {"state x\xE0\xAA\xA0{ }", "x" + kFffd},
      {"state x\xF0\xB2\xB3\xA0{ }", "x" + kFffd},
      {"state \xC3\xBC\xF0\xB2\xB3\xB2 { }", "\xC3\xBC\xF0\xB2\xB3\xB2"},
  };
  for (const auto& c : kCases) {
    const Session session = serveScript(initialize() + open(c.text));
    const std::vector<Json> published = session.published();
    ASSERT_EQ(published.size(), 1u) << c.text;
    ASSERT_FALSE(published[0]["diagnostics"].empty()) << c.text;
    EXPECT_EQ(published[0]["diagnostics"][0]["message"],
              "State '" + c.name + "' has a name with a character outside ASCII.")
        << c.text;
  }
  // A hint quotes the name too; a rename's refusal quotes it and the new
  // name, whose NUL, control and C1 control are kept.
  const std::string newName("x\0y\x1F\xC2\x85", 6);
  // The new name is built with its length, 6, since a plain C string would end at the NUL after
  // `x`. Character 7 is the second letter of the name `true`, so the rename is asked from inside
  // it.
  const Session session = serveScript(initialize() + open("state true\xC2\xA0{ }") +
                                      request(1, "textDocument/rename",
                                              {{"textDocument", {{"uri", "file:///p.kog"}}},
                                               {"position", {{"line", 0}, {"character", 7}}},
                                               {"newName", newName}}));
  const std::vector<Json> published = session.published();
  ASSERT_EQ(published.size(), 1u);
  // The first report is the name's, the second the missing return's. The hint travels as related
  // information of the diagnostic, apart from its message.
  const Json& noReturn = published[0]["diagnostics"].at(1);
  const std::string hint = noReturn["relatedInformation"][0]["message"];
  EXPECT_TRUE(hint.starts_with("hint: the body of `true" + kFffd + "` repeats")) << hint;
  ASSERT_NE(session.reply(1), nullptr);
  EXPECT_EQ((*session.reply(1))["error"]["message"],
            "Cannot rename 'true" + kFffd + "' to '" + newName + "': '" + newName +
                "' has a character outside ASCII, which the generated C cannot take.");
}

TEST(ServerTest, NavigationRenameHoverAndCompletion) {
  // The last `call` has neither a name nor a `;`, so this text does not parse. Every answer below
  // must therefore come without a parsed program, as in a document that is being typed.
  const std::string text =
      "state main {\n\tcall walk; call walk;\n\tcall move_left;\n\treturn true;\n}\n"
      "state walk { call \n return true; }\n";
  // `extra` is taken by value and returned with the document and the position added, so that a
  // request can bring its own context or new name.
  const auto at = [](int line, int character, Json extra = Json::object()) {
    extra["textDocument"] = {{"uri", "file:///p.kog"}};
    extra["position"] = {{"line", line}, {"character", character}};
    return extra;
  };
  const Session session = serveScript(
      initialize() + open(text) + request(1, "textDocument/definition", at(1, 7)) +
      request(2, "textDocument/references",
              at(5, 7, {{"context", {{"includeDeclaration", true}}}})) +
      request(3, "textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///p.kog"}}}}) +
      request(4, "textDocument/hover", at(1, 7)) + request(5, "textDocument/hover", at(2, 8)) +
      request(6, "textDocument/rename", at(1, 17, {{"newName", "go"}})) +
      request(7, "textDocument/rename", at(1, 7, {{"newName", "main"}})) +
      request(8, "textDocument/rename", at(2, 7, {{"newName", "x"}})) +
      request(9, "textDocument/prepareRename", at(1, 7)) +
      request(10, "textDocument/completion", at(5, 18, {{"context", {{"triggerKind", 2}}}})) +
      request(11, "textDocument/completion", at(3, 0, {{"context", {{"triggerKind", 2}}}})) +
      request(12, "textDocument/completion", at(3, 0)) +
      request(13, "textDocument/completion", at(7, 0)));
  // The place of the name in `state walk`, not of the whole declaration: `walk` takes characters 6
  // to 9, and the end is exclusive.
  const Json location = {{"uri", "file:///p.kog"},
                         {"range",
                          {{"start", {{"line", 5}, {"character", 6}}},
                           {"end", {{"line", 5}, {"character", 10}}}}}};
  EXPECT_EQ((*session.reply(1))["result"], Json::array({location}));
  // Two calls and the declaration, which is counted because the request asked for it.
  EXPECT_EQ((*session.reply(2))["result"].size(), 3u);
  const Json& symbols = (*session.reply(3))["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[1]["name"], "walk");
  // The symbol's range reaches to just after the closing brace: in ` return true; }` the brace is
  // character 14.
  EXPECT_EQ(symbols[1]["range"]["end"], (Json{{"line", 6}, {"character", 15}}));
  EXPECT_EQ((*session.reply(4))["result"]["contents"]["value"],
            "**state walk**: declared on line 6; called from 2 places.");
  EXPECT_NE((*session.reply(5))["result"]["contents"]["value"].get<std::string>().find(
                "Moves the robot one cell to the left."),
            std::string::npos);
  const Json& edits = (*session.reply(6))["result"]["changes"]["file:///p.kog"];
  // The rename was asked at the second call, yet it changes the declaration and both calls.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[1]["range"]["start"], (Json{{"line", 1}, {"character", 17}}));
  EXPECT_EQ(edits[1]["newText"], "go");
  // `main` is already a state of this text, and `move_left` in the next check is a built-in
  // instruction, not a declared state. Both renames are refused with an error and no edits.
  EXPECT_EQ((*session.reply(7))["error"]["code"], -32803);
  EXPECT_EQ((*session.reply(8))["error"]["code"], -32803);
  EXPECT_EQ((*session.reply(9))["result"]["placeholder"], "walk");
  const auto labels = [&](int id) {
    std::vector<std::string> found;
    for (const Json& item : (*session.reply(id))["result"]["items"]) found.push_back(item["label"]);
    return found;
  };
  const std::vector<std::string> called = labels(10);
  // After `call `, a name is due: the two declared states come first, then 13 other names.
  ASSERT_EQ(called.size(), 15u);
  EXPECT_EQ(called[0], "main");
  EXPECT_EQ(called[1], "walk");
  // Requests 11 and 12 ask at the same place, the start of a statement. Trigger kind 2 means that
  // a typed character opened the list, and then nothing is offered; asked for without a context,
  // the list has the words that can begin a statement.
  EXPECT_TRUE(labels(11).empty());
  EXPECT_EQ(labels(12), (std::vector<std::string>{"call", "then", "return"}));
  EXPECT_EQ(labels(13), (std::vector<std::string>{"state"}));
}

TEST(ServerTest, MalformedMessagesGetErrorRepliesAndTheServerGoesOn) {
  std::string deep(1000000, '[');
  const Session session = serveScript(
      "garbage\r\n\r\n" + frame("{\"jsonrpc\":") + frame(deep) + frame("[1,2]") +
      frame("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"x\"}") +
      "Content-Length: 99999999999\r\n\r\n" + initialize() + request(1, "no/such/method") +
      notification("no/such/notification") + request(2, "shutdown") + notification("exit"));
  // The too long message swallows the rest of the input.
  EXPECT_EQ(session.status, 1);
  // One code per bad message, in order: a header without a length, JSON that breaks off, a million
  // open brackets, an array instead of a message object, an object as id, and a length that is too
  // large. -32700 is a parse error; -32600 is for JSON that reads well but is no valid request.
  const std::vector<int> codes = {-32700, -32700, -32700, -32600, -32600, -32700};
  ASSERT_EQ(session.messages.size(), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(session.messages[i]["id"], nullptr);
    EXPECT_EQ(session.messages[i]["error"]["code"], codes[i]) << session.messages[i];
  }
}

TEST(ServerTest, MessagesNestedTooDeepGetErrorRepliesAndTheServerGoesOn) {
  const auto nested = [](size_t depth) {
    // A depth of 2 gives `[[]]`.
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // A hover whose parameters hold arrays `depth` deep, besides the message
  // and its parameters.
  const auto hover = [&](int id, size_t depth) {
    // The body is put together as text, so the nesting reaches the server exactly as written,
    // without a Json value that deep being built here.
    return frame(
        R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
        R"(,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///p.kog"},)"
        R"("position":{"line":0,"character":7},"extra":)" +
        nested(depth) + "}}");
  };
  // The message object and its parameters are two levels themselves. An array `deepest - 2` deep
  // thus just reaches the limit and is served, while `deepest - 1` is one level over it and is
  // refused.
  const size_t deepest = Connection::kDeepestNesting;
  // The first hover is served while the deep messages wait behind it, and
  // the server looks at them for a cancellation.
  const Session session = serveScript(
      initialize() + open("state main { return true; }") + hover(1, deepest - 2) +
      hover(2, deepest - 1) + frame(R"({"jsonrpc":"2.0","method":)" + nested(150000) + "}") +
      frame(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + nested(150000) +
            "}}") +
      hover(3, 1) + request(4, "shutdown") + notification("exit"));
  EXPECT_EQ(session.status, 0);
  ASSERT_NE(session.reply(1), nullptr);
  ASSERT_NE(session.reply(3), nullptr);
  EXPECT_TRUE((*session.reply(1))["result"].is_object()) << *session.reply(1);
  // The refusal of the second hover carries a null id, so no reply can be found under 2; it is
  // among the errors counted below.
  EXPECT_EQ(session.reply(2), nullptr);
  EXPECT_TRUE((*session.reply(3))["result"].is_object()) << *session.reply(3);
  std::vector<Json> refused;
  for (const Json& message : session.messages) {
    if (message.contains("error")) refused.push_back(message);
  }
  // The second hover, the deep method and the deep cancellation. The last two have no id, but as
  // unreadable messages they are answered all the same.
  ASSERT_EQ(refused.size(), 3u);
  for (const Json& message : refused) {
    EXPECT_EQ(message["id"], nullptr);
    EXPECT_EQ(message["error"]["code"], -32700);
    EXPECT_EQ(message["error"]["message"],
              "Cannot read a message nested deeper than " + std::to_string(deepest) + " levels.");
  }
}

TEST(ServerTest, UnknownMethodsBeforeAndAfterInitialize) {
  const Session session =
      serveScript(request(1, "textDocument/hover") + initialize() + request(2, "no/such/method") +
                  notification("no/such/notification") + request(3, "shutdown") +
                  request(4, "textDocument/hover") + notification("exit"));
  EXPECT_EQ(session.status, 0);
  // -32002 is the protocol's code for a server not yet initialized. The same hover after the
  // shutdown gets -32600 instead, and the unknown notification gets no reply, as notifications
  // never do.
  EXPECT_EQ((*session.reply(1))["error"]["code"], -32002);
  EXPECT_EQ((*session.reply(2))["error"]["code"], -32601);
  EXPECT_EQ((*session.reply(3))["result"], nullptr);
  EXPECT_EQ((*session.reply(4))["error"]["code"], -32600);
}

TEST(ServerTest, RequestsForADocumentNeverOpened) {
  // One set of parameters serves all the requests; each method finds what it needs among them.
  const Json where = {{"textDocument", {{"uri", "file:///never.kog"}}},
                      {"position", {{"line", 0}, {"character", 0}}},
                      {"newName", "x"},
                      {"context", {{"includeDeclaration", true}}}};
  const Session session = serveScript(
      initialize() + request(1, "textDocument/definition", where) +
      request(2, "textDocument/references", where) + request(3, "textDocument/hover", where) +
      request(4, "textDocument/completion", where) +
      request(5, "textDocument/documentSymbol", where) + request(6, "textDocument/rename", where) +
      request(7, "textDocument/hover", {{"textDocument", 5}}));
  // Questions about an unknown document have an empty answer, not an error. A rename is refused
  // instead, and parameters of the wrong type are an error of their own, -32602.
  for (int id = 1; id <= 5; ++id) EXPECT_EQ((*session.reply(id))["result"], nullptr) << id;
  EXPECT_EQ((*session.reply(6))["error"]["code"], -32803);
  EXPECT_EQ((*session.reply(7))["error"]["code"], -32602);
  // The input ended without a shutdown.
  EXPECT_EQ(session.status, 1);
}

TEST(ServerTest, ACancellationThatCameBeforeTheReplyCancels) {
  const Json where = {{"textDocument", {{"uri", "file:///p.kog"}}},
                      {"position", {{"line", 0}, {"character", 7}}}};
  // The cancellation stands behind the hover in the input, so the server has to look ahead before
  // it replies. The second hover shows that only the request named by the id is dropped.
  const Session session = serveScript(
      initialize() + open("state main { return true; }") + request(1, "textDocument/hover", where) +
      notification("$/cancelRequest", {{"id", 1}}) + request(2, "textDocument/hover", where));
  EXPECT_EQ((*session.reply(1))["error"]["code"], -32800);
  EXPECT_TRUE((*session.reply(2))["result"].is_object());
}

TEST(ServerTest, OnlyTheLastOfChangesThatCameTogetherIsChecked) {
  std::string script = initialize() + open("state main { return true; }");
  for (int version = 2; version <= 5; ++version) {
    // A change without a range replaces the whole text, so each version stands alone and skipping
    // one loses nothing.
    script +=
        notification("textDocument/didChange",
                     {{"textDocument", {{"uri", "file:///p.kog"}, {"version", version}}},
                      {"contentChanges",
                       {{{"text", "state main { call s" + std::to_string(version) + "; }"}}}}});
  }
  const Session session = serveScript(script);
  const std::vector<Json> published = session.published();
  // How many changes arrive together depends on the timing of the threads, so the number of
  // publications has only a lower bound: the opened text and the last version.
  ASSERT_GE(published.size(), 2u);
  EXPECT_EQ(published.back()["version"], 5);
  // The report at index 0 is the missing return of `main`; the undeclared state comes second.
  EXPECT_EQ(published.back()["diagnostics"][1]["message"], "State 's5' not declared.");
}

TEST(ServerTest, AClientThatClosedItsEndEndsTheServer) {
  std::string script = initialize();
  // These 1999 requests come to well over 64 KiB, more than a pipe usually holds. The script's
  // writer would hang if the server ended without its input being closed.
  for (int id = 1; id < 2000; ++id) script += request(id, "no/such/method");
  const Session session = serveScript(script, true);
  EXPECT_EQ(session.status, 1);
}

TEST(ServerTest, ALargeDocument) {
  std::string text;
  for (int i = 0; text.size() < (size_t{16} << 20); ++i) {
    // The number gives every state its own name, and each one returns, so the call of `nowhere` at
    // the very end is the only thing to report.
    text += "state s" + std::to_string(i) + " { call move_left; return true; }\n";
  }
  text += "state main { call nowhere; return true; }\n";
  const Session session = serveScript(initialize() + open(text));
  const std::vector<Json> published = session.published();
  ASSERT_EQ(published.size(), 1u);
  const Json& diagnostics = published[0]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics.back()["message"], "State 'nowhere' not declared.");
}

TEST(ServerTest, ALongTextWithEveryKindOfEscape) {
  // Past 64 KiB a string is decoded by the server itself: the same text as
  // nlohmann/json would read.
  std::string filler;
  int64_t lines = 0;
  // Each round adds one comment line to the document, ended by the escaped `\n`, so `lines` is
  // also the number of the line on which `state main` stands, counted from 0.
  for (; filler.size() < (size_t{2} << 20); ++lines) filler += "// \\u00e9 \\\" \\/ \\t \\b\\n";
  const std::string text =
      filler +
      "state main {\\n\\tcall f\\u00eate; // \\ud834\\udd1e \xF0\x9D\x84\x9E\\n"
      "\\tcall \\u20ac; return true;\\n}\\n";
  // Written by hand, since dump() would choose its own escapes and the mix of escaped and raw
  // characters would be lost.
  const std::string body =
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
      R"({"uri":"file:///p.kog","languageId":"zevarev","version":1,"text":")" +
      text + "\"}}}";
  // The filler makes this string long as well, so the lone surrogate at its end is met by the
  // server's own decoding.
  const std::string lone =
      R"({"jsonrpc":"2.0","id":5,"method":"x","params":{"t":")" + filler + R"(\udd1e"}})";
  const Session session = serveScript(initialize() + frame(body) + frame(lone));
  const std::vector<Json> published = session.published();
  ASSERT_EQ(published.size(), 1u);
  const Json& diagnostics = published[0]["diagnostics"];
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics;
  // The parser stops at the second byte of the euro sign (its first is a
  // letter byte of ZEVAREV): the range is the whole sign.
  EXPECT_EQ(diagnostics[0]["message"], "unexpected \"\\130\"\nexpecting ;\nin call statement");
  // `state main {` is on line `lines`, the call of `fête` on the next and the euro sign on the one
  // after. The 130 in the message is 0x82, the sign's second byte, but the range begins at its
  // first, after the tab and `call `.
  EXPECT_EQ(diagnostics[0]["range"]["start"], (Json{{"line", lines + 2}, {"character", 6}}));
  EXPECT_EQ(diagnostics[0]["range"]["end"], (Json{{"line", lines + 2}, {"character", 7}}));
  // A lone low surrogate is no valid text.
  EXPECT_EQ(session.messages.back()["error"]["code"], -32700);
}

}  // namespace
}  // namespace dodar::lsp
