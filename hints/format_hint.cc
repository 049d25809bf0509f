// A hint as the command line shows it: the source line, a caret under the
// hint's place and the hint's text.
#include "hints/hint_source.h"

namespace dodar {

using hinting::lineOf;
using hinting::offsetOf;

std::string formatHint(const Hint& hint, const HintSource& source) {
  const std::string_view text = lineOf(source, hint.line);
  const std::string number = std::to_string(hint.line);
  const std::string gutter(number.size(), ' ');
  // The caret line keeps the tabs of the source line, so that it lines up
  // wherever the terminal puts its tab stops.
  const size_t offset = offsetOf(text, hint.column);
  std::string caret;
  for (size_t i = 0; i < offset && i < text.size(); ++i) caret += text[i] == '\t' ? '\t' : ' ';
  caret += '^';
  if (hint.width > 1) caret += std::string(static_cast<size_t>(hint.width - 1), '~');
  // Control characters, C1 ones (two bytes in UTF-8) too, are shown as
  // '?', one for each byte so that the caret still lines up: a terminal
  // would act on them.
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      shown += "??";
      ++i;
      continue;
    }
    shown += (byte < 32 && byte != '\t') || byte == 127 ? '?' : text[i];
  }
  return "  " + number + " | " + shown + "\n  " + gutter + " | " + caret +
         "\n  hint: " + hint.text + "\n\n";
}

}  // namespace dodar
