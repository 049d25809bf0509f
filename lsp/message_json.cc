// Reading the JSON of one message: nlohmann/json's reader, with the long
// string literals (a document's text) decoded here and moved into place, so
// that a document of 100 MB is held once while its message is read.
#include "lsp/message_json.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace dodar::lsp {

namespace {

// Builds the JSON value of a message as nlohmann's own builder does, but
// moves each string into place rather than copying it: a document's text
// of 100 MB is then held once, not twice, while its message is read. It
// stops at an array or object nested deeper than Connection::kDeepestNesting.
class MovingBuilder {
 public:
  Json result;
  /// Whether the message was given up for its depth.
  bool tooDeep = false;

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
  bool string(std::string& value) { return put(std::move(value)); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
  bool start_object(size_t) { return open(Json::object()); }
  bool key(std::string& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  template <class Value>
  Json* place(Value&& value) {
    if (open_.empty()) {
      result = Json(std::forward<Value>(value));
      return &result;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(Json(std::forward<Value>(value)));
      return &container.back();
    }
    Json& slot = container[key_];
    slot = Json(std::forward<Value>(value));
    return &slot;
  }
  template <class Value>
  bool put(Value&& value) {
    place(std::forward<Value>(value));
    return true;
  }
  bool open(Json&& container) {
    if (open_.size() >= Connection::kDeepestNesting) {
      tooDeep = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  // The objects and arrays being filled, innermost last. A pointer stays
  // valid: only the innermost container grows.
  std::vector<Json*> open_;
  std::string key_;
};

// A string literal at least this long is decoded here rather than by
// nlohmann/json, whose reader keeps a copy of each token's bytes: a
// document's text would otherwise be held three times while it is read.
constexpr size_t kLongString = size_t{1} << 16;

void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool validUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, code = c & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

std::optional<uint32_t> hexUnit(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  uint32_t unit = 0;
  for (size_t k = at; k < at + 4; ++k) {
    const char c = text[k];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<uint32_t>(digit);
  }
  return unit;
}

// The value of a JSON string literal's inside, by the rules nlohmann/json
// reads it with, or nothing when it is not valid.
std::optional<std::string> decodeString(std::string_view inside) {
  std::string out;
  out.reserve(inside.size());
  size_t i = 0;
  while (i < inside.size()) {
    const size_t run = std::min(inside.find('\\', i), inside.size());
    for (size_t k = i; k < run; ++k) {
      if (static_cast<unsigned char>(inside[k]) < 0x20) return std::nullopt;
    }
    out.append(inside.substr(i, run - i));
    i = run;
    if (i == inside.size()) break;
    if (i + 1 >= inside.size()) return std::nullopt;
    const char escaped = inside[i + 1];
    i += 2;
    switch (escaped) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        const std::optional<uint32_t> unit = hexUnit(inside, i);
        if (!unit) return std::nullopt;
        i += 4;
        uint32_t code = *unit;
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (inside.compare(i, 2, "\\u") != 0) return std::nullopt;
          const std::optional<uint32_t> low = hexUnit(inside, i + 2);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          i += 6;
          code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
        }
        appendUtf8(out, code);
        break;
      }
      default: return std::nullopt;
    }
  }
  if (!validUtf8(out)) return std::nullopt;
  return out;
}

// The stand-in for the long string with this index.
std::string standIn(size_t index) { return std::string("\0dodar ", 7) + std::to_string(index); }

// Decodes the long string literals of the message in the first `length`
// bytes of `buffer` into `strings`, each replaced there by a short literal
// of its stand-in; returns the message's new length.
size_t takeLongStrings(std::string& buffer, size_t length, std::vector<std::string>& strings) {
  size_t i = 0;
  while (i < length) {
    const size_t open = buffer.find('"', i);
    if (open >= length) break;
    size_t close = open + 1;
    while (close < length && buffer[close] != '"') close += buffer[close] == '\\' ? 2 : 1;
    if (close >= length) break;
    if (close - open - 1 < kLongString) {
      i = close + 1;
      continue;
    }
    std::optional<std::string> value =
        decodeString(std::string_view(buffer).substr(open + 1, close - open - 1));
    if (!value) {
      i = close + 1;
      continue;
    }
    const std::string literal = "\"\\u0000dodar " + std::to_string(strings.size()) + "\"";
    strings.push_back(std::move(*value));
    buffer.replace(open, close + 1 - open, literal);
    length -= close + 1 - open - literal.size();
    i = open + literal.size();
  }
  return length;
}

// Puts each long string in the place of its stand-in.
void putLongStrings(Json& message, std::vector<std::string>& strings) {
  std::vector<Json*> open = {&message};
  while (!open.empty()) {
    Json* value = open.back();
    open.pop_back();
    if (value->is_structured()) {
      for (Json& inner : *value) open.push_back(&inner);
    } else if (value->is_string()) {
      const std::string& text = value->get_ref<const std::string&>();
      if (text.size() < 16 && text.starts_with(std::string_view("\0dodar ", 7))) {
        for (size_t index = 0; index < strings.size(); ++index) {
          if (text == standIn(index)) {
            *value = std::move(strings[index]);
            break;
          }
        }
      }
    }
  }
}

}  // namespace

Incoming parseMessage(std::string& buffer, size_t length) {
  std::vector<std::string> strings;
  if (length >= kLongString) length = takeLongStrings(buffer, length, strings);
  MovingBuilder builder;
  const bool parsed = Json::sax_parse(buffer.data(), buffer.data() + length, &builder);
  buffer.erase(0, length);
  if (builder.tooDeep) {
    return {nullptr, "a message nested deeper than " + std::to_string(Connection::kDeepestNesting) +
                         " levels"};
  }
  if (!parsed) return {nullptr, "a message that is not valid JSON"};
  if (!strings.empty()) putLongStrings(builder.result, strings);
  return {std::move(builder.result), {}};
}

}  // namespace dodar::lsp
