// Positions in an open document, in the three ways they are counted: byte
// offsets into the text (what the server works with), the compiler's lines
// and columns (a tab moves to the next stop of 8, every other byte one
// column, line 1 starting after a UTF-8 byte order mark), and the Language
// Server Protocol's lines and characters (counted from 0, a line ending at
// "\n", "\r\n" or "\r", characters counted in UTF-16 code units, a tab as
// one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dodar::lsp {

/// A place as the protocol counts it.
struct Position {
  int64_t line = 0;
  int64_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

/// Where each line of a text starts. The text must outlive the index and
/// stay unchanged.
class LineIndex {
 public:
  /// Lines as the protocol counts them (ending at "\n", "\r\n" or "\r").
  explicit LineIndex(std::string_view text);

  /// The protocol's position of the byte `offset` (at most the text's size).
  /// An offset inside a character's UTF-8 bytes counts as that character's
  /// start.
  Position positionOf(size_t offset) const;

  /// The byte offset of a protocol position. A line past the last is the
  /// end of the text; a character past its line's end is the line's end (before
  /// its line break); a character that falls between the two code units of
  /// a character outside the Basic Multilingual Plane is that character's
  /// start.
  size_t offsetOf(Position position) const;

  size_t lines() const { return starts_.size(); }

 private:
  std::string_view text_;
  std::vector<uint32_t> starts_;
};

/// The byte offsets of the compiler's positions in one text.
class CompilerLines {
 public:
  explicit CompilerLines(std::string_view text);

  /// The byte offset of the compiler's `line` and `column` (both from 1).
  /// A column inside a tab's width is the tab; a column past the line's
  /// end, the line's end; a line past the last, the text's end.
  size_t offsetOf(int64_t line, int64_t column) const;

 private:
  std::string_view text_;
  std::vector<uint32_t> starts_;
};

/// The byte that follows the UTF-8 character starting at `offset` (the
/// next byte that does not continue a character), or the text's size.
size_t nextCharacter(std::string_view text, size_t offset);

/// The smallest offset at or after `offset` where a character starts.
size_t characterBoundaryAtOrAfter(std::string_view text, size_t offset);

/// The largest text the server keeps as a document: the compiler's limit on
/// a source, which also keeps every offset within 32 bits.
inline constexpr size_t kLargestDocument = 2147483647;

}  // namespace dodar::lsp
