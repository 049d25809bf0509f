// The diagnosis of a source: it is parsed, the program checked when it
// parses, and each report handed on in the order dodar prints them, with
// its hint. The command line, the engine and the language server each
// diagnose a source through it, once, so that the three show the same
// reports with the same hints and edits.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostic.h"
#include "frontend/syntax.h"
#include "hints/hints.h"

namespace dodar {

/// One report of a source, with its hint.
struct Finding {
  ParseError report;
  /// Its hint (see `hintFor`), when the report was among those to hint and
  /// a rule knows one: the text, the place it points at and the edit that
  /// puts the mistake right, if one does.
  std::optional<Hint> hint;
  /// The hint as `--hints` prints it after the report; empty without one.
  std::string shownHint;
};

/// What is left of a diagnosis once every report has been handed on.
struct Diagnosis {
  /// The program, when the source parsed. Its names are views into the
  /// source's text and its positions name the source: both must outlive it.
  std::optional<Program> program;
  /// How many reports the source had, hinted or not.
  size_t reports = 0;

  /// Whether the source parsed and the program has no report: whether it
  /// may be compiled or run.
  bool accepted() const { return program.has_value() && reports == 0; }
};

/// A number of reports to hint that hints every one.
inline constexpr size_t kHintEveryReport = std::numeric_limits<size_t>::max();

/// Parses `text` as the source `sourceName` and checks its program when it
/// parses. Each report, the parser's one or each of the checker's in their
/// order, is handed to `found` as soon as it is known, never held with the
/// others, so that a source of millions of reports costs no more memory
/// than its program; the first `hinted` of them come with their hints.
Diagnosis diagnoseSource(const std::string& sourceName, std::string_view text, size_t hinted,
                         const std::function<void(Finding&&)>& found);

}  // namespace dodar
