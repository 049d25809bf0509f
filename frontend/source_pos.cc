// Advancing positions over source text, and their text form.
#include "frontend/source_pos.h"

#include <limits>

namespace dodar {

const std::string SourcePos::kNoName;

namespace {

int32_t saturatingAdd(int32_t value, int32_t step) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Comparing with kMax - step avoids computing a sum that overflows, which is undefined for
  // signed integers.
  return value > kMax - step ? kMax : value + step;
}

}  // namespace

SourcePos updatePosChar(SourcePos pos, unsigned char c) {
  if (c == '\n') {
    pos.line_ = saturatingAdd(pos.line_, 1);
    pos.column_ = 1;
  } else if (c == '\t') {
    // Goes to the next tab stop, one every eight columns: columns 1 and 8 both go to 9, column 9
    // to 17.
    pos.column_ = saturatingAdd(pos.column_, 8 - (pos.column_ - 1) % 8);
  } else {
    pos.column_ = saturatingAdd(pos.column_, 1);
  }
  return pos;
}

// Columns count bytes, so a two-byte UTF-8 character advances the column by two.
SourcePos updatePosString(SourcePos pos, std::string_view text) {
  for (char c : text) pos = updatePosChar(pos, static_cast<unsigned char>(c));
  return pos;
}

std::string showSourcePos(const SourcePos& pos) {
  std::string text;
  // An unnamed source gives just the part in parentheses.
  if (!pos.sourceName().empty()) {
    text += '"';
    text += pos.sourceName();
    text += "\" ";
  }
  text += "(line " + std::to_string(pos.line()) + ", column " +
          std::to_string(pos.column()) + ")";
  return text;
}

}  // namespace dodar
