// The source as the hint rules read it: its text with the comments blanked
// out, where its lines start, its tokens and its declared states. What is
// found of it is kept in its facts (`HintSource::Facts`), once for all the
// hints of a check.
//
// Columns are the compiler's: a tab advances to the next multiple of 8 plus
// one, every other byte by one.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/diagnostic.h"
#include "hints/hints.h"

namespace dodar::hinting {

/// The byte offset in `text` where the compiler's `column` falls.
size_t offsetOf(std::string_view text, int column);

/// The compiler's column of the byte at `offset` of `text`.
int columnOf(std::string_view text, size_t offset);

/// The source with comments blanked out (line breaks kept), so that a scan
/// for braces and words sees program text only. Also notes the block
/// comments that hold another "/*".
struct Scanned {
  std::string text;
  struct Comment {
    size_t start;
    size_t end;  // just after its "*/", or the text's end for one never closed
    bool closed;
    bool holdsOpener;
  };
  std::vector<Comment> blockComments;
};

/// A declared state's name and the line and column of its declaration.
using DeclaredStates = std::vector<std::pair<std::string, std::pair<int, int>>>;

/// The builtin or state that a misspelt name was most likely meant as.
struct CloseName {
  std::string name;
  bool builtin = false;
  int line = 0;
};

}  // namespace dodar::hinting

namespace dodar {

struct HintSource::Facts {
  hinting::Scanned scanned;
  /// Where each line starts: line n at lineStarts[n - 1].
  std::vector<size_t> lineStarts;
  // What the hints of one check share, found at the first hint that asks:
  // the declared states (of the program a hint is given, or of the source
  // when it did not parse), and the close name of each name called but not
  // declared. Found again for every report, they cost a pass over the
  // program each, and a check of one report a line took quadratic time.
  bool statesKnown = false;
  const Program* statesOf = nullptr;
  hinting::DeclaredStates states;
  std::map<std::string, std::optional<hinting::CloseName>, std::less<>> closeNames;
  // What the check of the edits offered has spent so far, and the reports
  // of the source itself (each with its offset, in their order), found
  // when the first edit is checked.
  size_t editsChecked = 0;
  size_t bytesChecked = 0;
  bool reportsKnown = false;
  std::vector<std::pair<size_t, ParseError>> reports;
};

}  // namespace dodar

namespace dodar::hinting {

/// The text of line `line` (from 1), without its line feed; empty (and
/// null) beyond the last line.
std::string_view lineOf(const HintSource& source, int line);

/// The offset in the whole source of a line and column.
size_t sourceOffset(const HintSource& source, int line, int column);

/// The line and column of a source offset.
std::pair<int, int> positionOf(const HintSource& source, size_t offset);

/// The last character before `offset` that is not blank, or 0 with npos.
std::pair<char, size_t> previousSignificant(const std::string& text, size_t offset);

/// The word that ends at `end` (exclusive) in `text`.
std::string_view wordBefore(const std::string& text, size_t end);

/// The token of program text at `offset`: a word (letters, digits, `_`) or
/// one character, two for "//", "/*", "*/" and "--"; empty at the end.
std::string_view tokenAt(const std::string& text, size_t offset);

/// Where the next token after `offset` starts, blanks skipped.
size_t nextTokenFrom(const std::string& text, size_t offset);

/// Where the token that ends last before `offset` starts, npos for none.
size_t tokenBefore(const std::string& text, size_t offset);

/// The declared state names: from the program when it parsed, otherwise
/// every name after the word "state" in the source. Found once for all
/// the hints of a check.
const DeclaredStates& declaredStates(const HintContext& context, const Scanned& scanned);

}  // namespace dodar::hinting
