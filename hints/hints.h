// Hints that teach: beside an exact diagnostic or run-time error, what to do
// about it, in words a beginner reads. A hint never replaces a message; it is
// computed from the message, the source and the program's states, by the
// first rule of `hintRules()` that recognises the mistake.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "base/run_facts.h"
#include "frontend/syntax.h"

namespace dodar {

/// A hint to a diagnostic: its text, the place it points at (the
/// compiler's line and column, which may differ from the diagnostic's: a
/// missing ";" belongs at the end of the line before) and, where one edit
/// mends the mistake, that edit: `width` characters there replaced by
/// `replacement`.
struct Hint {
  std::string text;
  int line = 0;
  int column = 0;
  int width = 0;
  std::optional<std::string> replacement;
  /// Whether the text says nothing but its edit ("did you mean `then`?"):
  /// an edit found not to mend the mistake then takes the text with it, and
  /// the next rule speaks.
  bool onlyItsEdit = false;
  /// The name of the rule of the table that gave it.
  std::string_view rule = {};
};

/// A source as the hint rules read it. What they need of it, where its
/// lines start, its text without comments and its declared states, is
/// found once, when first asked for, and serves the hints of all its
/// diagnostics: a check's hints together cost about one pass over it.
class HintSource {
 public:
  explicit HintSource(std::string_view text);
  ~HintSource();
  HintSource(const HintSource&) = delete;
  HintSource& operator=(const HintSource&) = delete;

  std::string_view text() const { return text_; }

  /// What the rules have found of the source so far; it grows as they ask.
  struct Facts;
  Facts& facts() const;

 private:
  std::string_view text_;
  mutable std::unique_ptr<Facts> facts_;
};

/// A source larger than this gets no hints: they are for the programs of
/// people learning, and a hint reads the whole source.
constexpr size_t kLargestHintedSource = size_t{4} << 20;

/// An edit a hint offers is offered only when it mends the mistake: the
/// edited source, parsed and checked again, no longer has the report and
/// has no new report at or before its place. That costs a check of the
/// source for each edit, so only the first `kCheckedEdits` edits of a check
/// are tried, and only while the sources checked again (the source itself
/// among them, for its own reports) come to no more than
/// `kCheckedEditBytes`, so that hints cost about one more check at most;
/// later hints explain without an edit.
constexpr size_t kCheckedEdits = 50;
constexpr size_t kCheckedEditBytes = size_t{256} << 10;

/// What a hint rule looks at: the diagnostic, the source, and the states
/// of the program when it parsed (none otherwise).
struct HintContext {
  const ParseError& error;
  const HintSource& source;
  const Program* program = nullptr;
};

/// One row of the table of hints: a name, the mistake it answers, an example
/// of it, the kinds of report it answers (none: every kind; the last such
/// row is the general hint) and the rule that recognises the mistake.
struct HintRule {
  std::string_view name;
  std::string_view mistake;
  std::string_view example;
  std::vector<DiagnosticKind> kinds;
  std::optional<Hint> (*find)(const HintContext&);

  bool answers(DiagnosticKind kind) const {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
  }
};

/// Every rule for diagnostics, in the order they are tried.
const std::vector<HintRule>& hintRules();

/// The hint of the first rule that recognises the diagnostic's mistake; the
/// last rules know every report, so each gets one (but for a source larger
/// than `kLargestHintedSource`). Its edit, if any, has been checked to mend
/// the mistake (see `kCheckedEdits`).
std::optional<Hint> hintFor(const HintContext& context);

/// The hint as the command line shows it after the report: the source line
/// with a caret under the place, and the text.
std::string formatHint(const Hint& hint, const HintSource& source);

/// One row of the table of run-time hints: the kind of error it answers and
/// an example of the mistake.
struct RunHintRule {
  DiagnosticKind kind;
  std::string_view example;
};
const std::vector<RunHintRule>& runHintRules();

/// The hint to a run-time error: what the robot held and where, and why
/// that stops the run.
std::optional<std::string> runHintFor(const RunErrorFacts& facts);

/// The hint to an input that ended well but left words unread: what the
/// input must look like, and what was read of it.
std::string inputLeftHintFor(const InputLeftFacts& facts);

}  // namespace dodar
