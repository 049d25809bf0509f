// The bytes that carry a result from a worker to the report: each field a
// decimal number, or a text as its length, ':' and its bytes, each followed
// by one space.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace dodar {

class Encoder {
 public:
  Encoder& number(long long value) {
    bytes_ += std::to_string(value) + ' ';
    return *this;
  }
  Encoder& text(std::string_view value) {
    bytes_ += std::to_string(value.size()) + ':';
    bytes_ += value;
    bytes_ += ' ';
    return *this;
  }
  std::string bytes_;
};

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : rest_(bytes) {}
  bool failed = false;
  bool done() const { return rest_.empty(); }

  long long number() {
    long long value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ' ') {
      failed = true;
      rest_ = {};
      return 0;
    }
    rest_.remove_prefix(end - rest_.data() + 1);
    return value;
  }
  int integer() {
    const long long value = number();
    if (value < -2147483648LL || value > 2147483647LL) failed = true;
    return static_cast<int>(value);
  }
  std::string text() {
    size_t length = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
    const size_t head = static_cast<size_t>(end - rest_.data()) + 1;
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ':' ||
        rest_.size() - head < length + 1 || rest_[head + length] != ' ') {
      failed = true;
      rest_ = {};
      return {};
    }
    std::string value(rest_.substr(head, length));
    rest_.remove_prefix(head + length + 1);
    return value;
  }

 private:
  std::string_view rest_;
};

}  // namespace dodar
