// Places in a ZEVAREV source: the position type, its advance rules over the
// source characters and its text form, and `L`, a value located at a position.
//
// All positions of one compilation share one source name, which lives as long
// as the compilation; a position holds only a pointer to it, so positions stay
// small and cheap to copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace dodar {

class SourcePos {
 public:
  /// Line 1, column 1 of a source without a name.
  SourcePos() : name_(&kNoName) {}
  /// The start of a source (line 1, column 1). `name` must outlive every
  /// position derived from it.
  explicit SourcePos(const std::string& name) : name_(&name) {}
  SourcePos(const std::string& name, int32_t line, int32_t column)
      : name_(&name), line_(line), column_(column) {}

  std::string_view sourceName() const { return *name_; }
  int32_t line() const { return line_; }
  int32_t column() const { return column_; }

  /// The position at `line` and `column` of the same source.
  SourcePos at(int32_t line, int32_t column) const {
    SourcePos pos = *this;
    pos.line_ = line;
    pos.column_ = column;
    return pos;
  }

  /// Equal when name, line and column are all equal.
  friend bool operator==(const SourcePos& a, const SourcePos& b) {
    return a.line_ == b.line_ && a.column_ == b.column_ &&
           (a.name_ == b.name_ || *a.name_ == *b.name_);
  }

 private:
  friend SourcePos updatePosChar(SourcePos pos, unsigned char c);
  static const std::string kNoName;
  const std::string* name_;
  int32_t line_ = 1;
  int32_t column_ = 1;
};

/// The column after a tab at `column`: the next tab stop (columns 1, 9, 17,
/// ...).
constexpr int64_t columnAfterTab(int64_t column) { return column + 8 - (column - 1) % 8; }

/// The position after the character `c`: a line feed starts the next line, a
/// tab moves to the next tab stop (columns 1, 9, 17, ...), anything else moves
/// one column. Line and column stop growing at the largest int32 value, which
/// only a source of gigabytes could reach.
inline SourcePos updatePosChar(SourcePos pos, unsigned char c) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  if (c == '\n') {
    pos.line_ = pos.line_ == kMax ? kMax : pos.line_ + 1;
    pos.column_ = 1;
  } else {
    const auto step = c == '\t' ? static_cast<int32_t>(columnAfterTab(pos.column_) - pos.column_)
                                : 1;
    pos.column_ = pos.column_ > kMax - step ? kMax : pos.column_ + step;
  }
  return pos;
}

/// The position after every character of `text`, from left to right.
SourcePos updatePosString(SourcePos pos, std::string_view text);

/// `"name" (line L, column C)`, or `(line L, column C)` for an empty name.
std::string showSourcePos(const SourcePos& pos);

/// A syntax element with the position of its first character.
template <class T>
struct L {
  SourcePos pos;
  T unL;
};

}  // namespace dodar
