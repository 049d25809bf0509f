// The fast path of the parser: it reads a correct program into its nodes
// without keeping any error records, and gives up at the first thing it does
// not expect. The exact parser then re-reads from the start of the statement
// where it gave up (or of the declaration, when that is where), with the
// blocks that were open there, to say precisely what is wrong; so the fast
// path decides nothing that a user sees except for correct programs, where it
// must produce exactly the nodes the exact parser produces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/source_pos.h"
#include "frontend/syntax.h"

namespace dodar {

/// A block whose "{" has been read and whose "}" has not.
enum class BlockKind : uint8_t { kBody, kThenBranch, kElseBranch };

struct FastParse {
  /// The whole text was a correct program.
  bool complete = false;
  /// The nodes read before the point where the exact parser resumes (all of
  /// them when complete).
  NodeList nodes;
  /// Where the exact parser resumes, just after the blanks that precede it:
  /// where a declaration is tried, or inside a declaration's body where a
  /// statement is tried (its "}" may stand there instead).
  size_t resumeOffset = 0;
  SourcePos resumePos;
  /// Inside a body, the blocks open there, outermost first; none when a
  /// declaration is tried.
  std::vector<BlockKind> openBlocks;
  /// Whether the innermost open block has no statement yet; then its "{"
  /// stands at `braceOffset`, at `bracePos`.
  bool innermostEmpty = false;
  size_t braceOffset = 0;
  SourcePos bracePos;
};

/// Reads `text` as far as it is a correct program.
FastParse parseFast(const std::string& sourceName, std::string_view text);

}  // namespace dodar
