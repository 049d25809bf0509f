// Reading and writing framed messages with read(2), write(2) and poll(2).
#include "lsp/connection.h"

#include "lsp/message_json.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace dodar::lsp {

namespace {

constexpr size_t kChunk = size_t{1} << 16;
// A header longer than this without its empty line is no header.
constexpr size_t kLongestHeader = size_t{1} << 16;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of the Content-Length line of a header, or nothing when there
// is none or it is no number.
std::optional<size_t> contentLength(std::string_view header) {
  std::optional<size_t> length;
  while (!header.empty()) {
    const size_t end = std::min(header.find("\r\n"), header.size());
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(std::min(header.size(), end + 2));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    if (!equalsIgnoringCase(trimmed(line.substr(0, colon)), "Content-Length")) continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (value.empty() || value.size() > 15) return std::nullopt;
    size_t number = 0;
    for (const char c : value) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + static_cast<size_t>(c - '0');
    }
    length = number;
  }
  return length;
}

// Keeps a buffer that once held a long message from holding its memory.
void release(std::string& buffer) {
  if (buffer.capacity() > 4 * kChunk && buffer.size() < buffer.capacity() / 4) {
    std::string(buffer).swap(buffer);
  }
}

}  // namespace

bool Connection::readSome(bool wait) {
  if (inputEnded_) return false;
  if (!wait) {
    pollfd ready{input_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return true;
  }
  // Read into a chunk of its own and appended: the buffer grows only into
  // the room reserved for the body being read.
  static thread_local std::string chunk(kChunk, '\0');
  ssize_t got;
  do {
    got = read(input_, chunk.data(), chunk.size());
  } while (got < 0 && errno == EINTR);
  if (got > 0) buffer_.append(chunk.data(), static_cast<size_t>(got));
  if (got <= 0) {
    inputEnded_ = true;
    return false;
  }
  takeMessages();
  return true;
}

void Connection::takeMessages() {
  while (true) {
    if (skipping_ > 0) {
      const size_t dropped = std::min(skipping_, buffer_.size());
      buffer_.erase(0, dropped);
      skipping_ -= dropped;
      if (skipping_ > 0) return;
    }
    if (!bodyLength_) {
      const size_t end = buffer_.find(kHeaderEnd);
      if (end == std::string::npos) {
        if (buffer_.size() > kLongestHeader) {
          queue_.push_back({nullptr, "a message header without its end"});
          buffer_.clear();
        }
        return;
      }
      const std::optional<size_t> length = contentLength(std::string_view(buffer_).substr(0, end));
      buffer_.erase(0, end + kHeaderEnd.size());
      if (!length) {
        queue_.push_back({nullptr, "a message header without a valid Content-Length"});
        continue;
      }
      if (*length > kLargestMessage) {
        queue_.push_back({nullptr, "a message of " + std::to_string(*length) +
                                       " bytes, longer than the limit of " +
                                       std::to_string(kLargestMessage)});
        skipping_ = *length;
        continue;
      }
      bodyLength_ = *length;
      // A long body is read into its place at once, so that the buffer
      // never holds it twice while growing.
      buffer_.reserve(*length);
    }
    if (buffer_.size() < *bodyLength_) return;
    const size_t length = *bodyLength_;
    bodyLength_.reset();
    queue_.push_back(parseMessage(buffer_, length));
    release(buffer_);
  }
}

std::optional<Incoming> Connection::next() {
  while (queue_.empty()) {
    if (!readSome(true)) break;
  }
  if (queue_.empty()) return std::nullopt;
  Incoming incoming = std::move(queue_.front());
  queue_.pop_front();
  return incoming;
}

void Connection::readAvailable() {
  // At most a few reads: a client that never stops sending is served too.
  for (int i = 0; i < 16; ++i) {
    const size_t before = buffer_.size() + queue_.size();
    if (!readSome(false) || buffer_.size() + queue_.size() == before) return;
  }
}

bool Connection::send(const Json& message) {
  if (outputClosed_) return false;
  // nlohmann/json's replacement is the one documented for send.
  const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string whole = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  size_t written = 0;
  while (written < whole.size()) {
    const ssize_t put = write(output_, whole.data() + written, whole.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      outputClosed_ = true;
      return false;
    }
    written += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace dodar::lsp
