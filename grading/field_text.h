// The pieces of a field line that the cases file and the exercise pack
// read alike: its blanks, and a word as their messages quote it.
#pragma once

#include <string>
#include <string_view>

namespace dodar {

inline bool isFieldBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

/// `text` without the blanks around it.
inline std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isFieldBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isFieldBlank(text.back())) text.remove_suffix(1);
  return text;
}

/// A word as the error messages quote it: at most 40 characters, and no
/// byte that a terminal would act on.
inline std::string quoted(std::string_view word) {
  std::string text = "\"";
  size_t shown = 0;
  for (const char c : word) {
    if (++shown > 40) {
      text += "...";
      break;
    }
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 32 || byte == 127 ? '?' : c;
  }
  return text + "\"";
}

}  // namespace dodar
