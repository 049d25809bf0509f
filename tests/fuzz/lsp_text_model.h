// The protocol's positions in a text, by a plain walk over it, for the
// language server fuzz target to hold LineIndex and the server's ranges to:
// lines end at "\n", "\r\n" or "\r"; characters are counted in UTF-16 code
// units (two for a character of four bytes, one for any other, a byte that
// starts no character counting as one where a line starts with it and as
// part of the character before it elsewhere); the bytes of a character are
// at its start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lsp/positions.h"

namespace dodar::lsp::fuzz {

inline bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

class TextModel {
 public:
  explicit TextModel(std::string_view text) : text_(text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\n' && text[i] != '\r') continue;
      lines_.push_back({start, i});
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    lines_.push_back({start, text.size()});
  }

  std::string_view text() const { return text_; }
  size_t lines() const { return lines_.size(); }

  /// The UTF-16 code units of a line, its break left out.
  int64_t unitsOfLine(size_t line) const { return units(lines_[line].start, lines_[line].end); }

  Position positionOf(size_t offset) const {
    offset = characterStart(offset);
    const size_t line = lineOf(offset);
    return {static_cast<int64_t>(line), units(lines_[line].start, offset)};
  }

  /// Where the character that holds `offset` starts (a character never
  /// reaching back over a line's start).
  size_t characterStart(size_t offset) const {
    offset = std::min(offset, text_.size());
    const size_t start = lines_[lineOf(offset)].start;
    while (offset > start && offset < text_.size() && continues(byte(offset))) --offset;
    return offset;
  }

  /// By the rules LineIndex::offsetOf documents.
  size_t offsetOf(Position position) const {
    if (position.line < 0) return 0;
    if (static_cast<uint64_t>(position.line) >= lines_.size()) return text_.size();
    const Line& line = lines_[static_cast<size_t>(position.line)];
    size_t offset = line.start;
    int64_t units = 0;
    while (offset < line.end) {
      const int64_t width = unitsOf(byte(offset));
      if (units + width > position.character) break;
      units += width;
      offset = std::min(line.end, characterEnd(offset));
    }
    return offset;
  }

  /// The offset of a position that is a place between characters of a
  /// line, or nothing.
  std::optional<size_t> exactOffsetOf(Position place) const {
    if (place.line < 0 || static_cast<uint64_t>(place.line) >= lines_.size() ||
        place.character < 0) {
      return std::nullopt;
    }
    const size_t offset = offsetOf(place);
    if (positionOf(offset) != place) return std::nullopt;
    return offset;
  }

  /// Where a line's text ends, before its break.
  size_t lineEnd(size_t line) const { return lines_[line].end; }

 private:
  struct Line {
    size_t start;
    size_t end;  // before its break
  };
  unsigned char byte(size_t offset) const { return static_cast<unsigned char>(text_[offset]); }
  size_t lineOf(size_t offset) const {
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), offset,
                         [](size_t at, const Line& line) { return at < line.start; });
    return static_cast<size_t>(after - lines_.begin()) - 1;
  }
  static int64_t unitsOf(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
  size_t characterEnd(size_t offset) const {
    ++offset;
    while (offset < text_.size() && continues(byte(offset))) ++offset;
    return offset;
  }
  // The units from a line's start: every byte that starts a character,
  // and the first, which does even when it would continue one.
  int64_t units(size_t from, size_t to) const {
    int64_t count = 0;
    for (size_t i = from; i < to; ++i) {
      if (i == from || !continues(byte(i))) count += unitsOf(byte(i));
    }
    return count;
  }

  std::string_view text_;
  std::vector<Line> lines_;
};

}  // namespace dodar::lsp::fuzz
