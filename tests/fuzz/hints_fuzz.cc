// Fuzz target for the hints (hints/hints.h) and their edits: arbitrary bytes
// as a source go through the diagnosis (hints/diagnosis.h), every report gets
// its hint, and every edit a hint offers is made, the edited source going
// through the same once more. Beside the sanitizers, it aborts when:
//
// - a hint points at no place of the source: its line and column are not a
//   position the compiler reaches over some prefix of it (line 1 starting
//   after a byte order mark, a tab moving to the next stop of 8);
// - an edit reaches past its line, or covers other than the mistake: the
//   misspelt name the message names, a word for a misspelt keyword, a
//   declared state for the missing main, the stray ";"; an insertion of
//   "call " stands before a word, and of ";" right after program text;
// - the hint of nested comments is not at the "*/" that ended the outer one;
// - a report has no hint;
// - a hint's text is empty or holds a control byte;
// - the hint as the command line shows it is not the line of its place
//   (control bytes shown as "?") over a caret under that place, then the
//   text;
// - a hint's place is the "\n" of a "\r\n", inside a line break for the
//   language server.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/diagnostic.h"
#include "base/source_pos.h"
#include "frontend/char_class.h"
#include "hints/diagnosis.h"
#include "hints/hints.h"

namespace dodar {
namespace {

const std::string kSourceName = "fuzz.kog";

[[noreturn]] void violated(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "hints invariant violated: %.*s\n%.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) violated(what, detail);
}

/// The byte offset of each position the compiler reaches over a prefix of
/// the text, by line.
class Places {
 public:
  explicit Places(std::string_view text) : text_(text) {
    size_t offset = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    SourcePos pos(kSourceName);
    lines_.emplace_back();
    lines_.back().push_back({1, offset});
    for (; offset < text.size(); ++offset) {
      pos = updatePosChar(pos, static_cast<unsigned char>(text[offset]));
      if (static_cast<size_t>(pos.line()) > lines_.size()) lines_.emplace_back();
      lines_.back().push_back({pos.column(), offset + 1});
    }
  }

  /// The offset of `line` and `column`, or nothing when they are no place.
  std::optional<size_t> offsetOf(int line, int column) const {
    if (line < 1 || static_cast<size_t>(line) > lines_.size()) return std::nullopt;
    const auto& columns = lines_[static_cast<size_t>(line) - 1];
    const auto found =
        std::lower_bound(columns.begin(), columns.end(), std::make_pair(column, size_t{0}));
    if (found == columns.end() || found->first != column) return std::nullopt;
    return found->second;
  }

  /// Where the line of `offset` starts.
  size_t lineStart(int line) const { return lines_[static_cast<size_t>(line) - 1].front().second; }

  /// The line's text, without its line feed.
  std::string_view lineText(int line) const {
    const size_t start = lineStart(line);
    const size_t end = std::min(text_.find('\n', start), text_.size());
    return text_.substr(start, end - start);
  }

 private:
  std::string_view text_;
  std::vector<std::vector<std::pair<int, size_t>>> lines_;
};

/// A name by the compiler's byte classes.
bool isName(std::string_view word) {
  return !word.empty() && isNameStart(static_cast<unsigned char>(word.front())) &&
         std::all_of(word.begin(), word.end(),
                     [](char c) { return isNameChar(static_cast<unsigned char>(c)); });
}

// Whether `covered` begins with one of `words`, in any case ("IF x {" is the
// same slip as "if x {").
bool startsWithWordOf(std::string_view covered, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
    return covered.size() >= word.size() &&
           std::equal(word.begin(), word.end(), covered.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The edit a hint offers, where its place is `offset`: its rule's mistake
/// must be what it covers.
void requireEditCoversTheMistake(std::string_view rule, const Hint& hint, const ParseError& error,
                                 std::string_view text, size_t offset, std::string_view shown) {
  const std::string_view covered = text.substr(offset, static_cast<size_t>(hint.width));
  const std::string& replacement = *hint.replacement;
  if (rule == "misspelt name") {
    require(!error.texts().empty() && error.texts().front() == covered,
            "the edit of a misspelt name covers another word", shown);
  } else if (rule == "main missing") {
    require(isName(covered) && replacement == "main", "the edit to main covers no state name",
            shown);
  } else if (rule == "call missing") {
    // The word called is the first the "unexpected" line quotes, which need
    // not be the one at the place ("unexpected "s" or "returnstate"").
    // Either "call " before the word, or the word (and what follows it: its
    // "()", or the `{` of the block a test decides) rewritten to begin so.
    require(offset < text.size() && isNameChar(static_cast<unsigned char>(text[offset])) &&
                (hint.width == 0 ? replacement == "call "
                                 : replacement.starts_with("call ") &&
                                       replacement.substr(5).starts_with(
                                           covered.substr(0, covered.find_first_of(" \t\r\n(")))),
            "\"call \" is not put before the word called", shown);
  } else if (rule == "keyword slip") {
    require(!covered.empty() && isNameChar(static_cast<unsigned char>(covered.front())),
            "the edit of a keyword covers no word", shown);
  } else if (rule == "; after }") {
    require(covered == ";" && replacement.empty(), "the edit of a stray ; covers another text",
            shown);
  } else if (rule == "missing ;") {
    require(hint.width == 0 && replacement == ";" && offset > 0 && !isBlank(text[offset - 1]),
            "a missing ; is not inserted right after program text", shown);
  } else if (rule == "other comment") {
    require((covered == "#" || covered == "--" || covered == "/") && replacement == "//",
            "the edit of a comment covers no comment sign", shown);
  } else if (rule == "other language") {
    const bool word = !covered.empty() && isNameChar(static_cast<unsigned char>(covered.front()));
    require((word && (replacement == "state" || replacement == "}" ||
                      (replacement.starts_with("call ") && replacement.ends_with("; then ") &&
                       startsWithWordOf(covered, {"if", "elif"})))) ||
                (covered == "{" && replacement.empty()) ||
                (covered.empty() && replacement == "state " && offset < text.size() &&
                 isNameChar(static_cast<unsigned char>(text[offset]))) ||
                (covered.empty() && replacement == "return " &&
                 (text.substr(offset).starts_with("true") ||
                  text.substr(offset).starts_with("false"))),
            "the edit of a word of another language covers another text", shown);
  } else if (rule == "outside any state" || rule == ";;") {
    require((covered == "}" || covered == ";") && replacement.empty(),
            "the edit of a stray } or ; covers another text", shown);
  } else if (rule == "condition after then" || rule == "after the called name" ||
             rule == "state heading") {
    // What goes: `()`, a repeated test, a number, a second `call`; what
    // joins two words: `_` for blanks or a `-`; `{` for a `:`, or put in.
    const bool brackets = covered.starts_with("(") && covered.ends_with(")");
    const bool blanksThenWord = !covered.empty() &&
                                (isBlank(covered.back()) || isBlank(covered.front()) ||
                                 isNameChar(static_cast<unsigned char>(covered.front())));
    require((replacement.empty() && (brackets || blanksThenWord)) ||
                (replacement == "_" && (covered == "-" || covered == "." ||
                                        std::all_of(covered.begin(), covered.end(), isBlank))) ||
                (replacement == "{" && covered == ":") ||
                (replacement == " {" && covered.empty()) ||
                (replacement.empty() &&
                 (covered == ";" ||
                  (covered.ends_with(".") && isName(covered.substr(0, covered.size() - 1))))) ||
                (replacement == ";" && (covered == ":" || covered == "." || covered == ",")) ||
                (replacement == "; call " && std::all_of(covered.begin(), covered.end(), isBlank)),
            "the edit after a name covers another text", shown);
  } else if (rule == "digit first") {
    require(!covered.empty() && covered.front() >= '0' && covered.front() <= '9' &&
                isName(replacement),
            "the edit of a name with a digit first covers another text", shown);
  } else if (rule == "return value") {
    require(covered.empty() && replacement == " true" && text.substr(offset).starts_with(";"),
            "the edit of a return puts no value before its ;", shown);
  } else if (rule == "else alone") {
    require(covered.empty() && replacement == "} " && text.substr(offset).starts_with("else"),
            "the edit of an else closes no block before it", shown);
  } else if (rule == "quoted name") {
    require(covered.size() == replacement.size() + 2 && isName(replacement) &&
                covered.substr(1, replacement.size()) == replacement,
            "the edit of a quoted name covers another text", shown);
  } else if (rule == "state in a state") {
    require(covered.starts_with("state") && replacement.empty() &&
                std::all_of(covered.begin() + 5, covered.end(), isBlank),
            "the edit of a state word covers another text", shown);
  } else if (rule == "then without braces") {
    require(covered == ";" && replacement.empty(), "the edit after then covers another text",
            shown);
  } else if (rule == "comma for semicolon") {
    require(covered == "," && replacement == ";", "the edit of a , covers another text", shown);
  } else {
    violated("an edit from a rule that offers none", shown);
  }
}

/// How `formatHint` must show a hint whose place is `offset`.
void requireShownAtItsPlace(const Hint& hint, const Places& places, size_t offset,
                            std::string_view shown) {
  const std::string_view line = places.lineText(hint.line);
  // Control characters as '?', a C1 one (two bytes) as "??".
  std::string expectedLine;
  const std::string_view kept = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto byte = static_cast<unsigned char>(kept[i]);
    const auto next = i + 1 < kept.size() ? static_cast<unsigned char>(kept[i + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      expectedLine += "??";
      ++i;
      continue;
    }
    expectedLine += (byte < 32 && byte != '\t') || byte == 127 ? '?' : kept[i];
  }
  const std::string number = std::to_string(hint.line);
  const std::string head =
      "  " + number + " | " + expectedLine + "\n  " + std::string(number.size(), ' ') + " | ";
  require(shown.starts_with(head), "a hint shown with another line than its place's", shown);
  // A place after the line's closing "\r", which is not shown, is shown
  // at the line's end.
  const size_t before = std::min(offset - places.lineStart(hint.line), expectedLine.size());
  const std::string_view caret =
      shown.substr(head.size(), shown.find('\n', head.size()) - head.size());
  require(caret.size() > before && caret[before] == '^' &&
              std::all_of(caret.begin(), caret.begin() + static_cast<std::ptrdiff_t>(before),
                          [](char c) { return c == ' ' || c == '\t'; }),
          "a hint's caret is not under its place", shown);
  require(shown.ends_with("\n  hint: " + hint.text + "\n\n"), "a hint shown without its text",
          shown);
}

/// Checks the hint of every diagnostic of `text`, as the diagnosis of a
/// source gives them; returns the edited sources, one for each edit offered.
std::vector<std::string> checkHints(std::string_view text) {
  const Places places(text);
  std::vector<std::string> edited;
  diagnoseSource(kSourceName, text, kHintEveryReport, [&](Finding&& finding) {
    const ParseError& error = finding.report;
    const std::optional<Hint>& hint = finding.hint;
    require(hint.has_value() || text.size() > kLargestHintedSource, "a report without a hint",
            formatReport(error));
    if (!hint) return;
    const std::string shown = formatReport(error) + finding.shownHint;
    require(!hint->text.empty(), "a hint without a text", shown);
    for (const char c : hint->text) {
      const auto byte = static_cast<unsigned char>(c);
      require(byte >= 32 && byte != 127, "a hint's text holds a control byte", shown);
    }
    const std::optional<size_t> offset = places.offsetOf(hint->line, hint->column);
    require(offset.has_value(), "a hint at no place of the source", shown);
    // The compiler's column of the "\n" of a "\r\n" is inside a line break
    // for the language server, no place between characters.
    require(*offset == 0 || *offset >= text.size() || text[*offset - 1] != '\r' ||
                text[*offset] != '\n',
            "a hint between the \\r and \\n of a line break", shown);
    require(hint->width >= 0, "a hint of a negative width", shown);
    requireShownAtItsPlace(*hint, places, *offset, finding.shownHint);
    const std::string_view rule = hint->rule;
    require(rule != "nested comment" || text.substr(*offset, 2) == "*/",
            "a nested comment's hint is at no */", shown);
    if (!hint->replacement) return;
    require(*offset + static_cast<size_t>(hint->width) <= text.size() &&
                text.substr(*offset, static_cast<size_t>(hint->width)).find('\n') ==
                    std::string_view::npos,
            "an edit reaches past its line", shown);
    requireEditCoversTheMistake(rule, *hint, error, text, *offset, shown);
    edited.push_back(std::string(text.substr(0, *offset)) + *hint->replacement +
                     std::string(text.substr(*offset + static_cast<size_t>(hint->width))));
  });
  return edited;
}

}  // namespace
}  // namespace dodar

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The edited sources once more, their own edits left unmade.
  for (const std::string& edited : dodar::checkHints(text)) dodar::checkHints(edited);
  return 0;
}
