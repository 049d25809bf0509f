// The JSON-RPC framing of the protocol on two file descriptors: messages in,
// each a header of lines (`Content-Length: N` among them) ended by an empty
// line and N bytes of JSON, and messages out in the same form.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace dodar::lsp {

using Json = nlohmann::json;

/// One message as read: its JSON, or why it could not be read.
struct Incoming {
  Json message;
  /// Empty for a message that was read; otherwise what was wrong with it
  /// (the header or the JSON), for the error reply.
  std::string malformed;
};

class Connection {
 public:
  Connection(int input, int output) : input_(input), output_(output) {}

  /// The next message: waits for one unless some are read already. Nothing
  /// once the input has ended (or failed) and every message is taken.
  std::optional<Incoming> next();

  /// Reads whatever has arrived already, without waiting, so that the
  /// queue shows what the client sent after the message being served.
  void readAvailable();

  /// The messages read and not yet taken, oldest first.
  const std::deque<Incoming>& queued() const { return queue_; }

  /// Sends one message. False when the client's end is closed (or writing
  /// fails), after which nothing more is sent. A JSON text is UTF-8, and a
  /// string of the message need not be: the compiler reads a source as
  /// bytes, so a name it quotes may stop inside a character ("true" and the
  /// first byte of a no-break space). Each maximal part of an ill-formed
  /// sequence (the longest start of a well-formed one, or else one byte)
  /// goes out as U+FFFD, as Unicode recommends; every other character, NUL
  /// and the controls among them, goes out as it is, escaped where JSON
  /// asks.
  bool send(const Json& message);

  bool closed() const { return outputClosed_; }

  /// The largest message read; a longer one is skipped with an error.
  static constexpr size_t kLargestMessage = size_t{1} << 30;

  /// How deep the arrays and objects of a message may nest, the message
  /// itself being the first level. A deeper one is refused with an error as
  /// soon as it is read: the JSON library copies, compares and frees a value
  /// by recursion, and no message of the protocol nests more than a dozen
  /// levels.
  static constexpr size_t kDeepestNesting = 128;

 private:
  // Reads once, waiting when `wait`; false at the end of the input.
  bool readSome(bool wait);
  // Moves every complete message in the buffer to the queue.
  void takeMessages();

  int input_;
  int output_;
  bool inputEnded_ = false;
  bool outputClosed_ = false;
  std::string buffer_;
  // The body length of the message whose header has been read, if any.
  std::optional<size_t> bodyLength_;
  // How many more bytes of a message too long to keep are to be skipped.
  size_t skipping_ = 0;
  std::deque<Incoming> queue_;
};

}  // namespace dodar::lsp
