// Layout documents, the form in which the tests state the C generator's
// output (see pretty.h): a document is an ordered list of lines, each an
// indentation and a text, composed side by side, one above the other and
// nested deeper, and rendered once.
//
// Statements nest to any depth and every level nests its branches again, so
// the operations must stay cheap on large documents: `nest` only records a
// shift for the whole document, and `above` moves the lines of the smaller
// document into the larger one, so each line moves a logarithmic number of
// times at most. A document grows at both ends, so its lines are kept in two
// vectors (which, unlike a deque, move without allocating, so that vectors
// of documents never copy them). Nothing here recurses over the structure of
// a document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dodar {

class Doc {
 public:
  /// The empty document: no lines at all.
  Doc() = default;

  bool empty() const { return front_.empty() && back_.empty(); }
  size_t lineCount() const { return front_.size() + back_.size(); }

 private:
  struct Line {
    int64_t indent;  // relative to `shift_`
    std::string content;
  };

  /// Calls `visit` on every line, first to last.
  template <class Visit>
  void forEachLine(Visit visit) const {
    for (auto line = front_.rbegin(); line != front_.rend(); ++line) visit(*line);
    for (const Line& line : back_) visit(line);
  }
  /// The indentation of `line` as shown.
  int64_t indentOf(const Line& line) const { return line.indent + shift_; }
  /// Appends the lines of `other` after this document's lines.
  void appendLines(Doc&& other);
  /// Puts the lines of `other` in front of this document's lines.
  void prependLines(Doc&& other);
  /// The horizontal composition behind `beside` and `besideSpaced`.
  static Doc join(Doc a, Doc b, std::string_view separator);

  std::vector<Line> front_;  // the first lines, the very first one last
  std::vector<Line> back_;   // the lines after those, in order
  int64_t shift_ = 0;

  friend Doc text(std::string content);
  friend Doc beside(Doc a, Doc b);
  friend Doc besideSpaced(Doc a, Doc b);
  friend Doc above(Doc a, Doc b);
  friend Doc nest(int64_t columns, Doc a);
  friend std::string render(const Doc& doc);
};

/// One line at indentation 0 whose content is `content`, line breaks in it
/// included: a text is always one line of the document.
Doc text(std::string content);

/// `a` and `b` on one line, `b` directly after `a` at `a`'s indentation; an
/// empty side gives the other one. With several lines, the last line of `a`
/// takes up the first line of `b`.
Doc beside(Doc a, Doc b);

/// As `beside`, with one space between the two contents.
Doc besideSpaced(Doc a, Doc b);

/// The lines of `a` followed by the lines of `b`; never joins two lines.
Doc above(Doc a, Doc b);

/// `a` with every line indented `columns` further.
Doc nest(int64_t columns, Doc a);

/// The non-empty documents among `docs`, one above the other, in order.
Doc verticalList(std::vector<Doc> docs);

/// Each line as its indentation in spaces followed by its content, lines
/// separated by one "\n", nothing after the last line.
std::string render(const Doc& doc);

}  // namespace dodar
