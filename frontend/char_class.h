// Character classes of ZEVAREV source text, by byte code: white space,
// letters, letters or digits, and the characters that start or continue a
// name. Latin-1 letters and digit-like codes count, as they do in the
// language's names.
#pragma once

#include <array>
#include <cstdint>

namespace dodar {

namespace char_class {

enum : uint8_t { kSpace = 1, kLetter = 2, kDigitLike = 4, kUnderscore = 8 };

constexpr std::array<uint8_t, 256> makeTable() {
  std::array<uint8_t, 256> table{};
  for (int c : {9, 10, 11, 12, 13, 32, 160}) table[c] |= kSpace;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] |= kLetter;
  for (int c = 'a'; c <= 'z'; ++c) table[c] |= kLetter;
  for (int c : {170, 181, 186}) table[c] |= kLetter;
  for (int c = 192; c <= 255; ++c) {
    if (c != 215 && c != 247) table[c] |= kLetter;
  }
  for (int c = '0'; c <= '9'; ++c) table[c] |= kDigitLike;
  for (int c : {178, 179, 185, 188, 189, 190}) table[c] |= kDigitLike;
  table['_'] |= kUnderscore;
  return table;
}

inline constexpr std::array<uint8_t, 256> kTable = makeTable();

}  // namespace char_class

inline bool isBlankChar(unsigned char c) { return char_class::kTable[c] & char_class::kSpace; }
inline bool isLetter(unsigned char c) { return char_class::kTable[c] & char_class::kLetter; }
inline bool isLetterOrDigit(unsigned char c) {
  return char_class::kTable[c] & (char_class::kLetter | char_class::kDigitLike);
}
inline bool isNameStart(unsigned char c) {
  return char_class::kTable[c] & (char_class::kLetter | char_class::kUnderscore);
}
inline bool isNameChar(unsigned char c) {
  return char_class::kTable[c] &
         (char_class::kLetter | char_class::kDigitLike | char_class::kUnderscore);
}

}  // namespace dodar
