// Escaping a text for messages. Numeric escapes are followed by `\&` when a
// digit comes next, and `\SO` when an `H` comes next, so that the escape
// cannot be read as a longer one.
#include "base/quote.h"

namespace dodar {

namespace {

constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",
                                           "b",   "t",   "n",   "v",   "f",   "r",   "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

}  // namespace

std::string quoteText(std::string_view text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool nextIsDigit = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (c == '"') {
      quoted += "\\\"";
    } else if (c == '\\') {
      quoted += "\\\\";
    } else if (c >= 32 && c <= 126) {
      quoted += static_cast<char>(c);
    } else if (c == 127) {
      quoted += "\\DEL";
    } else if (c >= 128) {
      quoted += '\\' + std::to_string(c);
      if (nextIsDigit) quoted += "\\&";
    } else {
      quoted += '\\';
      quoted += kControlNames[c];
      if (c == 14 && i + 1 < text.size() && text[i + 1] == 'H') quoted += "\\&";
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace dodar
