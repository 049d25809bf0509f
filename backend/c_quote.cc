// Quoting for C string literals. Octal escapes always take three digits, so
// a following digit of the text can never be read as part of the escape.
#include "backend/c_quote.h"

namespace dodar {

std::string quoteCString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"' || c == '?') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c >= 32 && c <= 126) {
      out.push_back(ch);
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>('0' + (c >> 6)));
      out.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (c & 7)));
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace dodar
