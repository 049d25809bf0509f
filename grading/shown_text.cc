// Every form reads its text a code point at a time; a byte that starts no
// valid UTF-8 sequence is one of its own, shown as '?' on a terminal and
// replaced by U+FFFD in JSON and XML.
#include "grading/shown_text.h"

#include <algorithm>
#include <cstdint>

namespace dodar {

namespace {

/// Calls `each` with every character of `text` as a code point, and with
/// -1 for every byte that does not start a valid UTF-8 sequence.
template <class Each>
void forEachCodePoint(std::string_view text, Each each) {
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // The bytes 0x80 to 0xC1 and those from 0xF5 on start no valid sequence: they are continuation
    // bytes, leads of overlong pairs, or leads of code points past U+10FFFF.
    int length = byte < 0x80                   ? 1
                 : byte >= 0xC2 && byte < 0xE0 ? 2
                 : byte >= 0xE0 && byte < 0xF0 ? 3
                 : byte >= 0xF0 && byte < 0xF5 ? 4
                                               : 0;
    uint32_t code = length == 1   ? byte
                    : length == 2 ? byte & 0x1F
                    : length == 3 ? byte & 0x0F
                                  : byte & 0x07;
    for (int i = 1; i < length; ++i) {
      // A sequence cut off by the end of the text reads a 0 here, which is no continuation byte,
      // so it fails like a broken one.
      const auto next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
      if ((next & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      length = 0;
    }
    if (length == 0) {
      each(-1, text.substr(at, 1));
      // Only one byte is passed over, so that a valid character right after a broken lead is not
      // lost: E2 41 gives -1 and then "A".
      ++at;
    } else {
      each(static_cast<int32_t>(code), text.substr(at, length));
      at += length;
    }
  }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

// Empty text is valid, and so are control characters; whether they can be shown is for `printable`
// to tell.
bool isUtf8(std::string_view text) {
  bool valid = true;
  forEachCodePoint(text, [&](int32_t code, std::string_view) { valid = valid && code >= 0; });
  return valid;
}

// A newline or tab becomes '?' too, which is why printableLines splits at them first. A control
// character of two bytes, such as C2 85, becomes a single '?'.
std::string printable(std::string_view text) {
  std::string out;
  forEachCodePoint(text, [&](int32_t code, std::string_view bytes) {
    const bool control = code < 0 ? static_cast<unsigned char>(bytes[0]) < 0xA0
                                  : code < 32 || (code >= 0x7F && code < 0xA0);
    if (control) {
      out += '?';
    } else {
      out += bytes;
    }
  });
  return out;
}

std::string printableLines(std::string_view text) {
  std::string out;
  size_t at = 0;
  // The test allows at == size, which happens after a final newline: the last piece is then empty
  // and the loop ends at the break. Splitting at "\n" and "\t" cannot cut a character, since no
  // byte of a longer UTF-8 sequence is below 0x80.
  while (at <= text.size()) {
    const size_t end = std::min(text.find_first_of("\n\t", at), text.size());
    out += printable(text.substr(at, end - at));
    if (end == text.size()) break;
    out += text[end];
    at = end + 1;
  }
  return out;
}

// An empty word is quoted as '', or the shell would drop it.
std::string shellWord(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("_-+=.,/:@%").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      // Nothing can be escaped within single quotes, so the quoting is closed, an escaped quote
      // added and the quoting opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The result includes the quotes around it.
std::string jsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  forEachCodePoint(text, [&](int32_t code, std::string_view bytes) {
    // Tested first, because -1 would also pass the test for control characters below and then
    // index kHex out of range.
    if (code < 0) {
      out += kReplacement;
    } else if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += bytes;
    }
  });
  return out + "\"";
}

// An apostrophe is left as it is, so an attribute must be put in double quotes.
std::string xmlText(std::string_view text, bool attribute) {
  std::string out;
  forEachCodePoint(text, [&](int32_t code, std::string_view bytes) {
    // XML 1.0 does not allow these characters even as references, so they are replaced.
    if (code < 0 || (code < 0x20 && code != '\t' && code != '\n' && code != '\r') ||
        code == 0xFFFE || code == 0xFFFF) {
      out += kReplacement;
    } else if (code == '<') {
      out += "&lt;";
    } else if (code == '>') {
      out += "&gt;";
    } else if (code == '&') {
      out += "&amp;";
    } else if (code == '"') {
      out += "&quot;";
    } else if (code >= 0x7F && code < 0xA0) {
      out += "&#" + std::to_string(code) + ";";
    } else if (code == '\r' || (attribute && (code == '\n' || code == '\t'))) {
      out += "&#" + std::to_string(code) + ";";
    } else {
      out += bytes;
    }
  });
  return out;
}

}  // namespace dodar
