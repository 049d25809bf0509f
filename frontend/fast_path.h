// The fast path of the parser: it reads a correct program into its nodes
// without keeping any error records, and gives up at the first thing it does
// not expect. The exact parser then re-reads from the start of the
// declaration where it gave up, to say precisely what is wrong; so the fast
// path decides nothing that a user sees except for correct programs, where it
// must produce exactly the nodes the exact parser produces.
#pragma once

#include <string>
#include <string_view>

#include "base/source_pos.h"
#include "frontend/syntax.h"

namespace dodar {

struct FastParse {
  /// The whole text was a correct program.
  bool complete = false;
  /// The nodes of the declarations read before the one where the fast path
  /// gave up (of all of them when complete).
  NodeList nodes;
  /// Where the exact parser resumes: the start of the declaration attempt
  /// that failed, just after the blanks that precede it.
  size_t resumeOffset = 0;
  SourcePos resumePos;
};

/// Reads `text` as far as it is a correct program.
FastParse parseFast(const std::string& sourceName, std::string_view text);

}  // namespace dodar
