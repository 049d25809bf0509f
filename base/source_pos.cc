// Advancing positions over source text, and their text form.
#include "base/source_pos.h"

namespace dodar {

// Positions built without a name point at this empty string, so name_ refers to a string in every
// position and sourceName() needs no test.
const std::string SourcePos::kNoName;

SourcePos updatePosString(SourcePos pos, std::string_view text) {
  // Columns count bytes: a two-byte UTF-8 character moves the position by two.
  for (char c : text) pos = updatePosChar(pos, static_cast<unsigned char>(c));
  return pos;
}

std::string showSourcePos(const SourcePos& pos) {
  std::string text;
  if (!pos.sourceName().empty()) {
    text += '"';
    text += pos.sourceName();
    text += "\" ";
  }
  text += "(line " + std::to_string(pos.line()) + ", column " + std::to_string(pos.column()) + ")";
  return text;
}

}  // namespace dodar
