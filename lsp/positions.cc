// Conversions between byte offsets, the compiler's columns and the
// protocol's UTF-16 positions.
#include "lsp/positions.h"

#include <algorithm>
#include <cstring>

#include "base/source_pos.h"

namespace dodar::lsp {

namespace {

bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many UTF-16 code units the character whose first byte is `lead`
// takes: two for the four-byte sequences, one otherwise (a byte that is no
// valid start counts as one character too).
int64_t unitsOf(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineIndex::LineIndex(std::string_view text) : text_(text) {
  starts_.push_back(0);
  const char* const data = text.data();
  const char* const end = data + text.size();
  // The next line feed and the next carriage return, each searched for again
  // only once passed, so that a text without one of them is read once.
  const auto find = [&](const char* from, char c) {
    const char* hit =
        static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
    return hit == nullptr ? end : hit;
  };
  const char* lf = find(data, '\n');
  const char* cr = find(data, '\r');
  while (lf != end || cr != end) {
    const char* brk = std::min(lf, cr);
    const char* after = brk + 1;
    // "\r\n" is one break; a "\r" that ends the text has no "\n" after it
    // (lf is then the end, not a line feed).
    if (brk == cr && after == lf && lf != end) after = lf + 1;
    starts_.push_back(static_cast<uint32_t>(after - data));
    if (lf < after) lf = find(after, '\n');
    if (cr < after) cr = find(after, '\r');
  }
}

Position LineIndex::positionOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const size_t line = static_cast<size_t>(after - starts_.begin()) - 1;
  // Inside a character's bytes: its start. The text's end is no byte.
  while (offset > starts_[line] && offset < text_.size() &&
         continues(static_cast<unsigned char>(text_[offset]))) {
    --offset;
  }
  int64_t units = 0;
  for (size_t i = starts_[line]; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text_[i]);
    // Stray continuation bytes at a line's start are a character of their
    // own, as nextCharacter and offsetOf take them.
    if (!continues(byte) || i == starts_[line]) units += unitsOf(byte);
  }
  return {static_cast<int64_t>(line), units};
}

size_t LineIndex::offsetOf(Position position) const {
  if (position.line < 0) return 0;
  if (static_cast<uint64_t>(position.line) >= starts_.size()) return text_.size();
  const size_t line = static_cast<size_t>(position.line);
  size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  // The line's break is no part of it.
  if (end > starts_[line] && text_[end - 1] == '\n') --end;
  if (end > starts_[line] && text_[end - 1] == '\r') --end;
  size_t offset = starts_[line];
  int64_t units = 0;
  while (offset < end && units < position.character) {
    const auto lead = static_cast<unsigned char>(text_[offset]);
    if (units + unitsOf(lead) > position.character) break;
    units += unitsOf(lead);
    offset = std::min(end, nextCharacter(text_, offset));
  }
  return offset;
}

CompilerLines::CompilerLines(std::string_view text) : text_(text) {
  // The compiler reads the text as if it began after a byte order mark.
  const size_t first = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  starts_.push_back(static_cast<uint32_t>(first));
  const char* const data = text.data();
  for (size_t i = first; i < text.size();) {
    const char* hit = static_cast<const char*>(std::memchr(data + i, '\n', text.size() - i));
    if (hit == nullptr) break;
    i = static_cast<size_t>(hit - data) + 1;
    starts_.push_back(static_cast<uint32_t>(i));
  }
}

size_t CompilerLines::offsetOf(int64_t line, int64_t column) const {
  if (line < 1) return starts_.front();
  if (static_cast<uint64_t>(line) > starts_.size()) return text_.size();
  const size_t index = static_cast<size_t>(line - 1);
  const size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : text_.size();
  size_t offset = starts_[index];
  int64_t at = 1;
  while (offset < end && at < column) {
    const int64_t next = text_[offset] == '\t' ? columnAfterTab(at) : at + 1;
    if (next > column) break;
    at = next;
    ++offset;
  }
  return offset;
}

size_t nextCharacter(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  ++offset;
  while (offset < text.size() && continues(static_cast<unsigned char>(text[offset]))) ++offset;
  return offset;
}

size_t characterBoundaryAtOrAfter(std::string_view text, size_t offset) {
  while (offset < text.size() && continues(static_cast<unsigned char>(text[offset]))) ++offset;
  return std::min(offset, text.size());
}

}  // namespace dodar::lsp
