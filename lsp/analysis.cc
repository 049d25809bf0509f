// Diagnostics through the compiler's own front end and checker; states and
// completion contexts from a scan of the text's tokens.
#include "lsp/analysis.h"

#include <algorithm>
#include <utility>

#include "base/diagnostic.h"
#include "checker/state_names.h"
#include "frontend/char_class.h"
#include "hints/diagnosis.h"
#include "hints/hints.h"
#include "lsp/positions.h"

namespace dodar::lsp {

namespace {

// Turns a document's text into diagnostics and name lookups in two independent ways. `diagnose`
// runs the parser and, when that succeeds, the checker, passing each error through one lambda that
// maps line and column to byte ranges and attaches a hint. The lookups of states need no parse:
// `Tokens` splits the raw text, `forEachNameUse` recognises names from pairs of neighbouring
// tokens, and `usesOf`, `declarations` and `nameUseAt` filter what it hands them. `expectedAt`
// runs the same scanner over only the text before the cursor. Spans are byte offsets, so they hold
// only for the text they were computed from.
std::string joinedMessage(const ParseError& error) {
  std::string text;
  for (const std::string& line : messageLines(error)) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

// The text's tokens, comments and blanks left out: names (a name start,
// then name characters, by the compiler's own byte classes) and single
// other bytes.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  /// The next token, or nothing at the end of the text.
  std::optional<Span> next() {
    // Must come before the end test: text ending in blanks or a comment has bytes left but no
    // further token.
    skipBlanksAndComments();
    if (at_ >= text_.size()) return std::nullopt;
    const size_t start = at_;
    if (isNameStart(byte(at_))) {
      while (at_ < text_.size() && isNameChar(byte(at_))) ++at_;
    } else {
      // Taken even when the byte could continue a name, and the step of one guarantees that every
      // call makes progress.
      ++at_;
    }
    return Span{start, at_};
  }

  // The first byte decides, since a token beginning with a name start is always a whole name.
  // Tokens from `next()` are never empty, so the read is in range.
  bool isName(const Span& token) const { return isNameStart(byte(token.start)); }
  std::string_view text(const Span& token) const {
    return text_.substr(token.start, token.end - token.start);
  }

 private:
  // Plain `char` may be signed; without the cast, bytes from 0x80 up could reach the byte classes
  // as negative numbers.
  unsigned char byte(size_t offset) const { return static_cast<unsigned char>(text_[offset]); }

  void skipBlanksAndComments() {
    while (at_ < text_.size()) {
      if (isBlankChar(byte(at_))) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        const size_t end = text_.find('\n', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // Not owned: the viewed text must outlive the scanner.
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::vector<Diagnostic> diagnose(std::string_view text, size_t limit, size_t* total) {
  std::vector<Diagnostic> found;
  // The compiler's positions name no file here.
  static const std::string kNoName;
  std::optional<CompilerLines> lines;
  const Diagnosis diagnosis = diagnoseSource(kNoName, text, limit, [&](Finding&& finding) {
    if (found.size() >= limit) return;
    if (!lines) lines.emplace(text);
    const ParseError& error = finding.report;
    const size_t offset = lines->offsetOf(error.position().line(), error.position().column());
    Diagnostic diagnostic{wordAt(text, offset), joinedMessage(error), std::nullopt};
    if (std::optional<Hint>& hint = finding.hint) {
      const size_t start = lines->offsetOf(hint->line, hint->column);
      size_t end = start;
      // Within its line, which for the protocol a lone "\r" ends too.
      for (int i = 0;
           i < hint->width && end < text.size() && text[end] != '\n' && text[end] != '\r'; ++i) {
        end = nextCharacter(text, end);
      }
      diagnostic.hint = DiagnosticHint{{start, end}, std::move(hint->text), hint->replacement};
    }
    found.push_back(std::move(diagnostic));
  });
  if (total != nullptr) *total = diagnosis.reports;
  return found;
}

// Looks only forward from the offset: in `move_left`, offset 5 gives [5, 9), just `left`. Callers
// wanting the whole word must pass its start.
Span wordAt(std::string_view text, size_t offset) {
  if (offset >= text.size() || text[offset] == '\n' || text[offset] == '\r') {
    offset = std::min(offset, text.size());
    return {offset, offset};
  }
  size_t end = offset;
  if (isNameChar(static_cast<unsigned char>(text[offset]))) {
    while (end < text.size() && isNameChar(static_cast<unsigned char>(text[end]))) ++end;
    // A name ends where the compiler's byte classes say; the range takes in
    // the whole of a character it ends in.
    end = characterBoundaryAtOrAfter(text, end);
  } else {
    end = nextCharacter(text, offset);
  }
  return {offset, end};
}

void forEachNameUse(std::string_view text, const std::function<void(const NameUse&)>& use) {
  Tokens tokens(text);
  std::optional<Span> previous;
  // The declaration whose body is being read, and how deep its braces are.
  std::optional<NameUse> open;
  size_t depth = 0;
  // Call only while a declaration is open. Its extent is provisional, reaching to the text's end,
  // until this sets the real end.
  const auto close = [&](size_t end) {
    open->extent.end = end;
    use(*open);
    open.reset();
  };
  while (std::optional<Span> token = tokens.next()) {
    const std::string_view word = tokens.text(*token);
    if (previous && tokens.isName(*token)) {
      const std::string_view before = tokens.text(*previous);
      if (before == "state") {
        // The declaration before ends where this one's `state` starts, but
        // never before its own name (in "state state x" that `state` is it).
        if (open) close(std::max(previous->start, open->span.end));
        open = NameUse{*token, true, {previous->start, text.size()}};
        // Braces left open by the previous declaration must not count here: in `state a { state b
        // { }` the depth would otherwise end at 1 and `b` would not close at its brace.
        depth = 0;
      } else if (before == "call") {
        use(NameUse{*token, false, {}});
      }
    } else if (word == "{") {
      // Depth is counted outside declarations too, but closing a brace there hands nothing on.
      ++depth;
    } else if (word == "}" && depth > 0) {
      if (--depth == 0 && open) close(token->end);
    }
    // Punctuation is remembered as well, so `call ; go` is no call, whereas a comment between the
    // two words does not separate them.
    previous = token;
  }
  if (open) close(text.size());
}

namespace {

// A declaration is handed on at its end, after the calls in its body.
void inTextOrder(std::vector<NameUse>& uses) {
  std::stable_sort(uses.begin(), uses.end(),
                   [](const NameUse& a, const NameUse& b) { return a.span.start < b.span.start; });
}

}  // namespace

std::vector<NameUse> usesOf(std::string_view text, std::string_view name) {
  std::vector<NameUse> uses;
  forEachNameUse(text, [&](const NameUse& use) {
    if (text.substr(use.span.start, use.span.end - use.span.start) == name) uses.push_back(use);
  });
  inTextOrder(uses);
  return uses;
}

std::vector<NameUse> declarations(std::string_view text) {
  std::vector<NameUse> found;
  forEachNameUse(text, [&](const NameUse& use) {
    if (use.declaration) found.push_back(use);
  });
  inTextOrder(found);
  return found;
}

std::optional<NameUse> nameUseAt(std::string_view text, size_t offset) {
  // The first in text order, should one name end where the next begins.
  std::optional<NameUse> found;
  forEachNameUse(text, [&](const NameUse& use) {
    // The end is inclusive so that a cursor just behind the last letter still finds the name.
    if (use.span.start <= offset && offset <= use.span.end &&
        (!found || use.span.start < found->span.start)) {
      found = use;
    }
  });
  return found;
}

Expecting expectedAt(std::string_view text, size_t offset) {
  // The word being typed ends at the offset: the tokens before it decide.
  size_t start = std::min(offset, text.size());
  while (start > 0 && isNameChar(static_cast<unsigned char>(text[start - 1]))) --start;
  // For `state a { call mo` with the cursor at the end, the scan stops before `mo`, so the last
  // token is `call` and a called name is expected.
  Tokens tokens(text.substr(0, start));
  std::string_view previous;
  size_t depth = 0;
  while (std::optional<Span> token = tokens.next()) {
    const std::string_view word = tokens.text(*token);
    if (word == "{") ++depth;
    if (word == "}" && depth > 0) --depth;
    previous = word;
  }
  // The keyword tests precede the depth test because the word before the cursor decides at any
  // level of nesting.
  if (previous == "call") return Expecting::CalledName;
  if (previous == "state") return Expecting::NewName;
  if (previous == "return") return Expecting::TruthValue;
  if (depth == 0) return Expecting::Declaration;
  // A closing brace seen here ended an inner block, since one that ended the whole body brought
  // the depth to 0 and returned above.
  return previous == "}" ? Expecting::StatementOrElse : Expecting::Statement;
}

std::optional<std::string> whyNotAStateName(std::string_view name) {
  const std::string quoted = "'" + std::string(name) + "'";
  if (name.empty()) return "A state's name cannot be empty.";
  // The checker's rule, but for the name itself, which the parser reads.
  const std::optional<UnusableName> unusable = unusableStateName(name);
  if (unusable == UnusableName::OutsideAscii) {
    return quoted + " has a character outside ASCII, which the generated C cannot take.";
  }
  if (!isNameStart(static_cast<unsigned char>(name.front()))) {
    return quoted + " is not a name: a name starts with a letter or '_'.";
  }
  for (const char c : name) {
    if (!isNameChar(static_cast<unsigned char>(c))) {
      return quoted + " is not a name: a name has only letters, digits and '_'.";
    }
  }
  if (unusable == UnusableName::BuiltinName) return quoted + " is the name of a builtin operation.";
  if (unusable == UnusableName::RuntimeName) {
    return quoted + " is a name that the generated C code reserves.";
  }
  return std::nullopt;
}

}  // namespace dodar::lsp
