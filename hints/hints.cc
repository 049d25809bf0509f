// The rules of the hints. Each answers the kinds of report it names (see
// base/diagnostic_kinds.def), reads the report's arguments and looks at the
// source around its position; the first rule that recognises the mistake
// gives the hint. A syntax error's rules go by what the parser found and
// expected there and by the tokens of program text around the place, never
// by the wording of the report; the last rules answer every report, so that
// each has a hint. An
// edit a rule offers is kept only when it mends the report (`editMends`).
//
// Columns are the compiler's: a tab advances to the next multiple of 8 plus
// one, every other byte by one.
#include "hints/hints.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <variant>

#include "base/builtins.h"
#include "checker/checker.h"
#include "frontend/char_class.h"
#include "frontend/keywords.h"
#include "frontend/parser.h"
#include "hints/other_words.h"

namespace dodar {

namespace {

// The words that are not names, the keywords first: a misspelt word is
// tried on them in this order.
constexpr std::array<std::string_view, kKeywords.size() + kTruthValues.size()> kWords = [] {
  std::array<std::string_view, kKeywords.size() + kTruthValues.size()> words{};
  size_t at = 0;
  for (const std::string_view word : kKeywords) words[at++] = word;
  for (const std::string_view word : kTruthValues) words[at++] = word;
  return words;
}();

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

/// Edits (insert, delete, replace, swap two neighbours) from a to b, ignoring
/// case; stops counting above `most`. Only the cells of the table within
/// `most` of its diagonal can hold `most` or less, so only they are worked
/// out, on three rows that live on the stack: a misspelt name is compared
/// with every state of the program, and a program may have thousands.
int distance(std::string_view a, std::string_view b, int most) {
  constexpr int kLongest = 64;
  if (a.size() > kLongest || b.size() > kLongest || most < 0) return most + 1;
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  if (std::abs(n - m) > most) return most + 1;
  const int over = most + 1;
  // The rows i - 2, i - 1 and i, taking turns in one buffer. A cell just
  // outside the band holds `over`, which is all a neighbour needs of it.
  std::array<std::array<int, kLongest + 2>, 3> rows;
  int* before = rows[0].data();
  int* previous = rows[1].data();
  int* current = rows[2].data();
  for (int j = 0; j <= m + 1; ++j) previous[j] = std::min(j, over);
  for (int i = 1; i <= n; ++i) {
    const int from = std::max(1, i - most);
    const int to = std::min(m, i + most);
    current[0] = std::min(i, over);
    current[from - 1] = from == 1 ? current[0] : over;
    current[to + 1] = over;
    int best = current[0];
    for (int j = from; j <= to; ++j) {
      const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = std::min(d, over);
      best = std::min(best, current[j]);
    }
    if (best > most) return over;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

/// How far apart two names may be for one to be taken for a slip of the
/// other: one edit in a short name, two in a longer one.
int slack(std::string_view name) { return name.size() >= 6 ? 2 : 1; }

/// The byte offset in `text` where the compiler's `column` falls.
size_t offsetOf(std::string_view text, int column) {
  int at = 1;
  size_t offset = 0;
  while (offset < text.size() && at < column) {
    at = text[offset] == '\t' ? (at - 1) / 8 * 8 + 9 : at + 1;
    ++offset;
  }
  return offset;
}

/// The compiler's column of the byte at `offset` of `text`.
int columnOf(std::string_view text, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    column = text[i] == '\t' ? (column - 1) / 8 * 8 + 9 : column + 1;
  }
  return column;
}

using Kind = DiagnosticKind;

bool isSyntaxError(const ParseError& error) {
  return kindInfo(error.kind()).stage == DiagnosticStage::Syntax;
}

/// The first token that a syntax error found, when it is one of the text:
/// `Return` of `unexpected "Return"`.
std::optional<std::string> unexpectedWord(const ParseError& error) {
  if (!isSyntaxError(error)) return std::nullopt;
  const std::vector<Message>& found = error.syntax().found;
  if (found.empty() || !found.front().quoted) return std::nullopt;
  return found.front().text;
}

/// What a syntax error expected, as its report names each.
const std::vector<std::string>& expectedItems(const ParseError& error) {
  return error.syntax().expected;
}

bool expects(const ParseError& error, std::string_view item) {
  const std::vector<std::string>& items = expectedItems(error);
  return std::find(items.begin(), items.end(), item) != items.end();
}

/// The name of the state that a checker's report is about.
std::string_view nameOf(const ParseError& error) {
  return error.texts().empty() ? std::string_view() : std::string_view(error.texts().front());
}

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

Scanned scanComments(std::string_view source) {
  Scanned scanned{std::string(source), {}};
  std::string& text = scanned.text;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t start = i;
      bool holdsOpener = false;
      text[i] = text[i + 1] = ' ';
      i += 2;
      while (i < text.size() && text.compare(i, 2, "*/") != 0) {
        if (text.compare(i, 2, "/*") == 0) holdsOpener = true;
        if (text[i] != '\n') text[i] = ' ';
        ++i;
      }
      const bool closed = i < text.size();
      if (closed) {
        text[i] = text[i + 1] = ' ';
        i += 2;
      }
      scanned.blockComments.push_back({start, i, closed, holdsOpener});
    } else {
      ++i;
    }
  }
  return scanned;
}

}  // namespace

/// A declared state's name and the line and column of its declaration.
using DeclaredStates = std::vector<std::pair<std::string, std::pair<int, int>>>;

/// The builtin or state that a misspelt name was most likely meant as.
struct CloseName {
  std::string name;
  bool builtin = false;
  int line = 0;
};

struct HintSource::Facts {
  Scanned scanned;
  /// Where each line starts: line n at lineStarts[n - 1].
  std::vector<size_t> lineStarts;
  // What the hints of one check share, found at the first hint that asks:
  // the declared states (of the program a hint is given, or of the source
  // when it did not parse), and the close name of each name called but not
  // declared. Found again for every report, they cost a pass over the
  // program each, and a check of one report a line took quadratic time.
  bool statesKnown = false;
  const Program* statesOf = nullptr;
  DeclaredStates states;
  std::map<std::string, std::optional<CloseName>, std::less<>> closeNames;
  // What the check of the edits offered has spent so far, and the reports
  // of the source itself (each with its offset, in their order), found
  // when the first edit is checked.
  size_t editsChecked = 0;
  size_t bytesChecked = 0;
  bool reportsKnown = false;
  std::vector<std::pair<size_t, ParseError>> reports;
};

HintSource::HintSource(std::string_view text) : text_(text) {}
HintSource::~HintSource() = default;

HintSource::Facts& HintSource::facts() const {
  if (!facts_) {
    facts_ = std::make_unique<Facts>();
    facts_->scanned = scanComments(text_);
    // The compiler's line 1 starts after a byte order mark.
    facts_->lineStarts.push_back(text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\n') facts_->lineStarts.push_back(i + 1);
    }
  }
  return *facts_;
}

namespace {

/// The text of line `line` (from 1), without its line feed; empty (and
/// null) beyond the last line.
std::string_view lineOf(const HintSource& source, int line) {
  const std::vector<size_t>& starts = source.facts().lineStarts;
  if (line < 1 || static_cast<size_t>(line) > starts.size()) return {};
  const std::string_view text = source.text();
  const size_t start = starts[static_cast<size_t>(line) - 1];
  const size_t end = static_cast<size_t>(line) < starts.size() ? starts[static_cast<size_t>(line)] - 1
                                                               : text.size();
  std::string_view found = text.substr(start, end - start);
  if (found.ends_with('\r')) found.remove_suffix(1);
  return found;
}

/// The offset in the whole source of a line and column.
size_t sourceOffset(const HintSource& source, int line, int column) {
  const std::string_view text = lineOf(source, line);
  if (text.data() == nullptr) return source.text().size();
  return static_cast<size_t>(text.data() - source.text().data()) + offsetOf(text, column);
}

/// The line and column of a source offset.
std::pair<int, int> positionOf(const HintSource& source, size_t offset) {
  const std::vector<size_t>& starts = source.facts().lineStarts;
  offset = std::max(offset, starts.front());
  const size_t line = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) -
                                          starts.begin());
  const size_t start = starts[line - 1];
  return {static_cast<int>(line), columnOf(source.text().substr(start), offset - start)};
}

/// The last character before `offset` that is not blank, or 0 with npos.
std::pair<char, size_t> previousSignificant(const std::string& text, size_t offset) {
  size_t i = std::min(offset, text.size());
  while (i > 0) {
    --i;
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return {c, i};
  }
  return {0, std::string::npos};
}

/// The word that ends at `end` (exclusive) in `text`.
std::string_view wordBefore(const std::string& text, size_t end) {
  size_t start = end;
  while (start > 0 && isNameChar(text[start - 1])) --start;
  return std::string_view(text).substr(start, end - start);
}

/// The declared state names: from the program when it parsed, otherwise
/// every name after the word "state" in the source. Found once for all
/// the hints of a check.
const DeclaredStates& declaredStates(const HintContext& context, const Scanned& scanned) {
  HintSource::Facts& facts = context.source.facts();
  if (facts.statesKnown && facts.statesOf == context.program) return facts.states;
  facts.statesKnown = true;
  facts.statesOf = context.program;
  facts.closeNames.clear();
  DeclaredStates& states = facts.states;
  states.clear();
  if (context.program != nullptr) {
    const NodeList& nodes = context.program->nodes();
    for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); ++at) {
      const Node node = *at;
      if (node.kind == NodeKind::State) {
        states.emplace_back(std::string(node.name()), std::make_pair(node.line, node.column));
      }
    }
    return states;
  }
  const std::string& text = scanned.text;
  size_t at = 0;
  while ((at = text.find("state", at)) != std::string::npos) {
    const bool starts = at == 0 || !isNameChar(text[at - 1]);
    size_t name = at + 5;
    at = name;
    if (!starts || name >= text.size() || isNameChar(text[name])) continue;
    while (name < text.size() && (text[name] == ' ' || text[name] == '\t' || text[name] == '\n' ||
                                  text[name] == '\r')) {
      ++name;
    }
    size_t end = name;
    while (end < text.size() && isNameChar(text[end])) ++end;
    if (end > name) {
      states.emplace_back(text.substr(name, end - name), positionOf(context.source, name));
    }
  }
  return states;
}

Hint hintAt(const HintContext& context, std::string text) {
  return Hint{std::move(text), context.error.position().line(), context.error.position().column(), 1,
              std::nullopt};
}

/// A hint under the name that follows the source position `line`, `column`
/// (the name of a declaration at its "state", or of a call at its "call").
Hint hintAtNameAfter(const HintContext& context, int line, int column, std::string_view name,
                     std::string text) {
  const Scanned& scanned = context.source.facts().scanned;
  const size_t from = sourceOffset(context.source, line, column);
  size_t found = scanned.text.find(name, from);
  while (found != std::string::npos &&
         ((found > 0 && isNameChar(scanned.text[found - 1])) ||
          (found + name.size() < scanned.text.size() && isNameChar(scanned.text[found + name.size()])))) {
    found = scanned.text.find(name, found + 1);
  }
  Hint hint{std::move(text), line, column, 1, std::nullopt};
  if (found != std::string::npos) {
    std::tie(hint.line, hint.column) = positionOf(context.source, found);
    hint.width = static_cast<int>(name.size());
  }
  return hint;
}

/// The same under the name of the diagnostic's state or call.
Hint hintAtName(const HintContext& context, std::string_view name, std::string text) {
  return hintAtNameAfter(context, context.error.position().line(),
                         context.error.position().column(), name, std::move(text));
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string backticked(std::string_view word) {
  std::string text(1, '`');
  text += word;
  text += '`';
  return text;
}

/// The builtin or declared state closest to `name`, if one is close enough
/// to be taken for a slip; a builtin wins over a state as close.
std::optional<CloseName> closeNameOf(const HintContext& context, const std::string& name) {
  const DeclaredStates& states = declaredStates(context, context.source.facts().scanned);
  auto& known = context.source.facts().closeNames;
  if (const auto found = known.find(name); found != known.end()) return found->second;
  std::optional<CloseName> best;
  int bestDistance = slack(name) + 1;
  for (const std::string_view builtin : builtinNames) {
    const int d = distance(name, builtin, slack(name));
    if (d < bestDistance) {
      best = CloseName{std::string(builtin), true, 0};
      bestDistance = d;
    }
  }
  for (const auto& [state, at] : states) {
    const int d = distance(name, state, slack(name));
    if (d < bestDistance) {
      best = CloseName{state, false, at.first};
      bestDistance = d;
    }
  }
  known.emplace(name, best);
  return best;
}

std::string_view tokenAt(const std::string& text, size_t offset);
size_t nextTokenFrom(const std::string& text, size_t offset);
size_t tokenBefore(const std::string& text, size_t offset);
size_t placeOf(const HintContext& context);
Hint editAt(const HintContext& context, size_t offset, size_t width, std::string replacement,
            std::string text);
Hint hintOver(const HintContext& context, size_t offset, size_t width, std::string text);
bool isKeyword(std::string_view word);
bool isKnownName(const HintContext& context, std::string_view name);

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool atEndOfInput(const ParseError& error) { return error.kind() == Kind::UnexpectedEnd; }

// ---- The rules ----

std::optional<Hint> misspeltName(const HintContext& context) {
  const std::string name(nameOf(context.error));
  if (name == "main") return std::nullopt;
  const std::optional<CloseName> close = closeNameOf(context, name);
  const std::string best = close ? close->name : std::string();
  const bool bestIsBuiltin = close && close->builtin;
  const int bestLine = close ? close->line : 0;
  if (best.empty()) return std::nullopt;  // for the rule of unknown names
  Hint hint = hintAtName(context, name, "");
  hint.replacement = best;
  hint.text = "did you mean " + backticked(best) + "? " +
              (bestIsBuiltin ? "It is a builtin operation; " + backticked(name) + " is none."
                             : "It is the state declared on line " + std::to_string(bestLine) + ".");
  if (sameIgnoringCase(name, best)) hint.text += " Names are told apart by the case of their letters.";
  return hint;
}

std::optional<Hint> mainMissing(const HintContext& context) {
  if (context.error.position().line() != 1 || context.error.position().column() != 1) {
    return std::nullopt;
  }
  const Scanned& scanned = context.source.facts().scanned;
  for (const auto& [state, at] : declaredStates(context, scanned)) {
    if (distance(state, "main", 1) <= 1) {
      Hint hint = hintAtNameAfter(context, at.first, at.second, state,
                                  "the program declares " + backticked(state) +
                                      ", but the state that runs first must be called `main`" +
                                      (sameIgnoringCase(state, "main") ? ", in small letters." : "."));
      hint.replacement = "main";
      return hint;
    }
  }
  return hintAt(context,
                "every program needs a state called `main`: the robot runs it first on each "
                "world. Add `state main { ... }` with the calls that do the work.");
}

std::optional<Hint> callMissing(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || !expects(context.error, "statement")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  bool known = std::find(builtinNames.begin(), builtinNames.end(), *word) != builtinNames.end();
  for (const auto& [state, at] : declaredStates(context, scanned)) known = known || state == *word;
  if (!known) return std::nullopt;
  const std::string& text = scanned.text;
  const size_t at = placeOf(context);
  const size_t after = nextTokenFrom(text, at + word->size());
  const std::string_view next = tokenAt(text, after);
  const size_t closing = nextTokenFrom(text, after + 1);
  if (next == "(" && tokenAt(text, closing) == ")" && text.find('\n', at) > closing) {
    // `move_right();`, as a function is called elsewhere.
    return editAt(context, at, closing + 1 - at, "call " + *word,
                  "a builtin or a state runs through a call statement, without brackets: `call " +
                      *word + ";`.");
  }
  if (next == "{" && word->starts_with("if_")) {
    // A test with its block straight after it: the block is a `then`.
    return editAt(context, at, word->size(), "call " + *word + "; then",
                  "a test runs through a call, and the block it decides is a `then`: `call " +
                      *word + "; then { … }`.");
  }
  Hint hint = hintAt(context, "a builtin or a state runs through a call statement: `call " + *word +
                                  ";`.");
  hint.width = 0;
  hint.replacement = "call ";
  return hint;
}

std::optional<Hint> keywordSlip(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || word->empty() || !isNameChar((*word)[0])) return std::nullopt;
  for (const std::string_view keyword : kWords) {
    if (*word == keyword) return std::nullopt;
  }
  for (const std::string_view keyword : kWords) {
    Hint hint = hintAt(context, "");
    hint.width = static_cast<int>(word->size());
    hint.replacement = std::string(keyword);
    hint.onlyItsEdit = true;
    if (sameIgnoringCase(*word, keyword)) {
      hint.text = "keywords are written in small letters: " + backticked(keyword) + ".";
      return hint;
    }
    if (distance(*word, keyword, slack(keyword)) <= slack(keyword)) {
      hint.text = "did you mean the keyword " + backticked(keyword) + "?";
      return hint;
    }
  }
  return std::nullopt;
}

std::optional<Hint> semicolonAfterBrace(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != ";") return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  if (previousSignificant(scanned.text, at).first != '}') return std::nullopt;
  Hint hint = hintAt(context,
                     "`;` never follows `}`: a state and a block end with the `}` alone. "
                     "Remove this `;`.");
  hint.replacement = "";
  return hint;
}

std::optional<Hint> missingSemicolon(const HintContext& context) {
  if (!expects(context.error, ";")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  const auto [previous, where] = previousSignificant(scanned.text, at);
  if (where == std::string::npos) return std::nullopt;
  const auto [line, column] = positionOf(context.source, where + 1);
  // On the same line, only a new statement or the block's end shows that
  // the `;` was left out; other text there is some other slip.
  const std::string_view next = tokenAt(scanned.text, at);
  if (line == context.error.position().line() && !next.empty() && next != "}" &&
      !isKeyword(next)) {
    return std::nullopt;
  }
  // A name broken over two lines: `call move_ri` and `ght;` on the next.
  if (line < context.error.position().line() && !next.empty() && isNameChar(next[0]) &&
      where != std::string::npos && isNameChar(previous)) {
    const std::string_view before = wordBefore(scanned.text, where + 1);
    const std::string whole = std::string(before) + std::string(next);
    if (!isKeyword(next) && isKnownName(context, whole)) {
      return hintAt(context, backticked(before) + " and " + backticked(next) +
                                 " are one name broken over two lines: write " +
                                 backticked(whole) + " in one piece.");
    }
  }
  Hint hint{"", line, column, 0, std::string(";")};
  hint.text = line < context.error.position().line()
                  ? "a `;` is missing at the end of line " + std::to_string(line) +
                        ": every call and every return ends with `;`, and the error shows only "
                        "where the next word starts."
                  : "every call and every return ends with `;`.";
  return hint;
}

std::optional<Hint> thenWithoutBraces(const HintContext& context) {
  if (!expects(context.error, "{") || atEndOfInput(context.error)) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  const auto [previous, where] = previousSignificant(scanned.text, at);
  if (where == std::string::npos) return std::nullopt;
  const std::string_view word = wordBefore(scanned.text, where + 1);
  if (word != "then" && word != "else") return std::nullopt;
  const std::string_view token = tokenAt(scanned.text, at);
  const std::string_view after = tokenAt(scanned.text, nextTokenFrom(scanned.text, at + 1));
  if (token == ";" && after == "{") {
    return editAt(context, at, 1, "",
                  "no `;` follows " + backticked(word) + ": its block comes straight after it, `" +
                      std::string(word) + " { … }`.");
  }
  if (token == "[" || token == ":" || token == "(") {
    return hintOver(context, at, 1,
                    "a block stands in braces, `{` and `}`, not " +
                        std::string(token == "[" ? "in `[ ]`" : token == ":" ? "after `:`" : "in `( )`") +
                        ": `" + std::string(word) + " { … }`, with its statements inside.");
  }
  // The statement that stands there, shown in its braces.
  std::string statement = "return true;";
  const size_t end = scanned.text.find_first_of(";\n{}", at);
  if (end != std::string::npos && scanned.text[end] == ';' && end - at < 60) {
    statement = scanned.text.substr(at, end + 1 - at);
    if (std::any_of(statement.begin(), statement.end(), [](char c) {
          return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127 ||
                 c == '`';
        })) {
      statement = "return true;";
    }
  }
  return hintAt(context, backticked(word) + " takes a block in braces, even for one statement: `" +
                             std::string(word) + " { " + statement + " }`.");
}

std::optional<Hint> nestedComment(const HintContext& context) {
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  // The comments lie in source order: the last that ends before the place.
  const auto after = std::upper_bound(
      scanned.blockComments.begin(), scanned.blockComments.end(), at,
      [](size_t place, const Scanned::Comment& comment) { return place < comment.end; });
  if (after != scanned.blockComments.begin()) {
    const Scanned::Comment* comment = &*std::prev(after);
    // A comment never closed has no "*/" to point at: its end is the text's,
    // which may be anywhere in a line or its break.
    if (!comment->closed || !comment->holdsOpener) return std::nullopt;
    const auto [startLine, startColumn] = positionOf(context.source, comment->start);
    const auto [endLine, endColumn] = positionOf(context.source, comment->end - 2);
    return Hint{"block comments do not nest: the first `*/`, on line " + std::to_string(endLine) +
                    ", ends the comment that `/*` began on line " + std::to_string(startLine) +
                    ", and what follows is read as program text.",
                endLine, endColumn, 2, std::nullopt};
  }
  return std::nullopt;
}

/// The indentation of the line that holds `offset`: its leading blanks,
/// a tab counted to the next multiple of 8.
int indentationAt(const HintSource& source, size_t offset) {
  const std::string_view text = lineOf(source, positionOf(source, offset).first);
  size_t blanks = 0;
  while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
  return columnOf(text, blanks) - 1;
}

/// After the `{` at `unclosed`, the first block whose `{` ends its line and
/// whose `}`, first on its own line, is indented less than the `{`'s line:
/// the lines of that `{` and that `}`.
std::optional<std::pair<int, int>> misplacedClose(const HintContext& context, size_t unclosed) {
  const std::string& text = context.source.facts().scanned.text;
  std::vector<size_t> open;
  for (size_t i = unclosed + 1; i < text.size(); ++i) {
    if (text[i] == '{') open.push_back(i);
    if (text[i] != '}' || open.empty()) continue;
    const size_t opener = open.back();
    open.pop_back();
    const auto [openLine, openColumn] = positionOf(context.source, opener);
    const auto [closeLine, closeColumn] = positionOf(context.source, i);
    if (openLine == closeLine) continue;
    if (indentationAt(context.source, i) + 1 != closeColumn) continue;  // not first on its line
    if (indentationAt(context.source, i) < indentationAt(context.source, opener)) {
      return std::make_pair(openLine, closeLine);
    }
  }
  return std::nullopt;
}

std::optional<Hint> missingBrace(const HintContext& context) {
  if (!atEndOfInput(context.error) || !expects(context.error, "}")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  std::vector<size_t> open;
  for (size_t i = 0; i < scanned.text.size(); ++i) {
    if (scanned.text[i] == '{') open.push_back(i);
    if (scanned.text[i] == '}' && !open.empty()) open.pop_back();
  }
  if (open.empty()) return std::nullopt;
  const auto [line, column] = positionOf(context.source, open.back());
  std::string text = "a `}` is missing: the `{` on line " + std::to_string(line) +
                     " is never closed. Every `{` needs its `}`.";
  // A `}` that stands at the indentation of a line before its `{` line was
  // most likely meant for an outer block: the inner block lacks its own.
  if (const std::optional<std::pair<int, int>> suspect = misplacedClose(context, open.back())) {
    text += " Perhaps the block that the `{` on line " + std::to_string(suspect->first) +
            " opens lacks its `}`: the `}` on line " + std::to_string(suspect->second) +
            " that closes it now is indented as an outer block's.";
  }
  return Hint{std::move(text), line, column, 1, std::nullopt};
}

std::optional<Hint> stateInsideState(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "state" || !expects(context.error, "}")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const size_t nameAt = nextTokenFrom(text, at + 5);
  const std::string_view name = tokenAt(text, nameAt);
  if (isKeyword(name)) {
    const std::string words = "`state` declares a new state, outside every other; here, inside a state, "
                              "leave it out: `" + std::string(name) + " …`.";
    // An edit stays on its line: the word after `state` may stand on the next.
    if (text.find('\n', at) < nameAt) return hintOver(context, at, 5, words);
    return editAt(context, at, nameAt - at, "", words);
  }
  return hintAt(context, "a state is declared on its own, not inside another: close the state "
                         "before with `}` first.");
}

std::optional<Hint> returnValue(const HintContext& context) {
  const std::vector<std::string>& items = expectedItems(context.error);
  const bool boolean = std::any_of(items.begin(), items.end(), [](const std::string& item) {
    return item.find("boolean") != std::string::npos;
  });
  if (!boolean) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view token = tokenAt(text, at);
  std::string lowered;
  for (const char c : token) lowered += lower(c);
  if (token == "(") {
    return hintOver(context, at, 1, "`return` takes no brackets: `return true;` or `return false;`.");
  }
  if (token == ";") {
    return editAt(context, at, 0, " true",
                  "every return gives the state's result, `true` or `false`: `return true;` "
                  "(a state's caller may test it with `then`).");
  }
  if (!token.empty() && isDigit(token[0])) {
    return hintOver(context, at, token.size(),
                    "a state's result is `true` or `false`, not a number: `return true;` or "
                    "`return false;`.");
  }
  if (!token.empty() && isNameChar(token[0]) && isKnownName(context, token)) {
    return hintOver(context, at, token.size(),
                    "`return` gives `true` or `false`, not a call's result: to pass on the answer "
                    "of a test, `call " + std::string(token) +
                        "; then { return true; } else { return false; }`.");
  }
  if (lowered == "none" || lowered == "null" || lowered == "nil" || lowered == "no" ||
      lowered == "yes" || lowered == "ok") {
    return hintOver(context, at, token.size(),
                    "a state's result is `true` or `false`, never " + backticked(token) +
                        ": `return " + (lowered == "yes" || lowered == "ok" ? "true" : "false") +
                        ";`.");
  }
  return hintAt(context, "a state returns `true` or `false`: `return true;`.");
}

std::optional<Hint> elseAlone(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "else") return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  if (previousSignificant(text, at).first != '}') {
    // The block that holds the `else`: is it a `then`'s, never closed?
    std::vector<size_t> open;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
      if (text[i] == '{') open.push_back(i);
      if (text[i] == '}' && !open.empty()) open.pop_back();
    }
    if (!open.empty()) {
      const size_t keyword = tokenBefore(text, open.back());
      if (keyword != std::string::npos && tokenAt(text, keyword) == "then") {
        const int line = positionOf(context.source, keyword).first;
        return editAt(context, at, 0, "} ",
                      "the block of the `then` on line " + std::to_string(line) +
                          " is still open here: close it with `}` before `else`, as in `then { "
                          "… } else { … }`.");
      }
    }
  }
  return hintAt(context, "`else` comes right after the `}` of a `then` block: "
                         "`then { ... } else { ... }`.");
}

std::optional<Hint> noReturn(const HintContext& context) {
  const std::string_view name = nameOf(context.error);
  return hintAtName(context, name,
                    "the body of " + backticked(name) +
                        " repeats from the top until a `return` runs, and it has none: add "
                        "`return true;` (or `return false;`) where its work is done, usually in "
                        "a `then` block.");
}

std::optional<Hint> declaredTwice(const HintContext& context) {
  return hintAtName(context, nameOf(context.error),
                    "two states cannot share a name: rename one of them, and the calls that "
                    "mean it.");
}

std::optional<Hint> builtinAsState(const HintContext& context) {
  const std::string name(nameOf(context.error));
  return hintAtName(context, name,
                    backticked(name) +
                        " is a builtin operation already: give the state a name of its own, such "
                        "as `my_" + name + "`.");
}

std::optional<Hint> unreachableStatement(const HintContext& context) {
  return hintAt(context, "nothing after a `return` in the same block ever runs: the state leaves "
                         "there. Move this statement before the `return`, or remove it.");
}

std::optional<Hint> noCallResult(const HintContext& context) {
  return hintAt(context, "`then` decides on the result of the call right before it in the same "
                         "state: put a call such as `call if_empty_left;` just before it.");
}

// ---- What the parser read around a syntax error ----

/// The offset of the diagnostic's place in the source.
size_t placeOf(const HintContext& context) {
  return sourceOffset(context.source, context.error.position().line(),
                      context.error.position().column());
}

bool isBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The token of program text at `offset`: a word (letters, digits, `_`) or
/// one character, two for "//", "/*", "*/" and "--"; empty at the end.
std::string_view tokenAt(const std::string& text, size_t offset) {
  if (offset >= text.size()) return {};
  size_t end = offset;
  if (isNameChar(text[offset])) {
    while (end < text.size() && isNameChar(text[end])) ++end;
  } else {
    const std::string_view two = std::string_view(text).substr(offset, 2);
    end = offset + (two == "//" || two == "/*" || two == "*/" || two == "--" ? 2 : 1);
  }
  return std::string_view(text).substr(offset, end - offset);
}

/// Where the next token after `offset` starts, blanks skipped.
size_t nextTokenFrom(const std::string& text, size_t offset) {
  while (offset < text.size() && isBlankByte(text[offset])) ++offset;
  return offset;
}

/// Where the token that ends last before `offset` starts, npos for none.
size_t tokenBefore(const std::string& text, size_t offset) {
  const auto [c, at] = previousSignificant(text, offset);
  if (at == std::string::npos) return at;
  if (!isNameChar(c)) return at;
  size_t start = at;
  while (start > 0 && isNameChar(text[start - 1])) --start;
  return start;
}

/// Where a syntax error was ("in call statement"), empty for no one place.
std::string_view contextOf(const ParseError& error) {
  const std::vector<std::string>& notes = error.syntax().notes;
  return notes.size() == 1 ? std::string_view(notes.front()) : std::string_view();
}


bool isKeyword(std::string_view word) {
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

/// A builtin, or a state the program declares.
bool isKnownName(const HintContext& context, std::string_view name) {
  if (isBuiltinName(name)) return true;
  for (const auto& [state, at] : declaredStates(context, context.source.facts().scanned)) {
    if (state == name) return true;
  }
  return false;
}

/// A hint at `offset` that replaces `width` bytes there by `replacement`.
/// An edit never covers a comment, which the rules read as blanks.
Hint editAt(const HintContext& context, size_t offset, size_t width, std::string replacement,
            std::string text) {
  const auto [line, column] = positionOf(context.source, offset);
  Hint hint{std::move(text), line, column, static_cast<int>(width), std::move(replacement)};
  if (context.source.text().substr(offset, width) !=
      std::string_view(context.source.facts().scanned.text).substr(offset, width)) {
    hint.replacement.reset();
    hint.width = static_cast<int>(std::max<size_t>(width, 1));
  }
  return hint;
}

/// A hint under `width` bytes at `offset`, without an edit.
Hint hintOver(const HintContext& context, size_t offset, size_t width, std::string text) {
  const auto [line, column] = positionOf(context.source, offset);
  return Hint{std::move(text), line, column, static_cast<int>(std::max<size_t>(width, 1)),
              std::nullopt};
}

/// The place as the hint shows it: the token there, when it is one of
/// program text, in backticks.
std::string shownToken(std::string_view token) {
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || c == '`') return {};
  }
  return token.empty() ? std::string() : backticked(token);
}

const std::string kStatements =
    "a statement (`call NAME;`, `return true;` or `return false;`, or `then { … }` right after "
    "a call)";

/// What an item of the parser's "expecting" line stands for, in words.
std::string describeExpected(std::string_view item, std::string_view where) {
  if (item == "statement") return kStatements;
  if (item == "}") return "the `}` that closes the block";
  if (item == "declaration") return "a state: `state NAME { … }`";
  if (item == "end of input") return "nothing more: the end of the program";
  if (item == "name") {
    const std::string rule = " (a name begins with a letter or `_`, then letters, digits and `_`)";
    if (where == "in call statement") return "the name of a builtin or a state, such as `move_right`" + rule;
    if (where == "in declaration") return "the name of the new state, such as `walk`" + rule;
    return "a name" + rule;
  }
  if (item == "{") return "a `{` that opens a block";
  if (item == ";") return "the `;` that ends the statement";
  if (item == "boolean (true or false)") return "`true` or `false`";
  if (item == "\"*/\"") return "the `*/` that ends the comment";
  return backticked(item);
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? ", or " : ", ";
    text += parts[i];
  }
  return text;
}

// ---- Habits from other languages, and other slips in what the parser read ----

constexpr std::array<std::string_view, 16> kOtherDeclarationWords = {
    "def", "function", "func", "fn", "void", "procedure", "proc", "sub",
    "int", "bool", "static", "public", "let", "var", "method", "when"};

/// Words that declare a variable elsewhere.
constexpr std::array<std::string_view, 8> kVariableWords = {"var", "let", "const", "int",
                                                             "set", "integer", "dim", "local"};

constexpr std::array<std::string_view, 6> kBlockEnds = {"end", "endif", "fi", "done", "endwhile",
                                                        "od"};

/// `#`, `--` or a lone `/` where a comment was meant, at any place.
std::optional<Hint> otherComment(const HintContext& context) {
  if (atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view token = tokenAt(text, at);
  if (token != "#" && token != "--" && token != "/") return std::nullopt;
  return editAt(context, at, token.size(), "//",
                "a comment begins with `//` and runs to the end of the line, or stands between "
                "`/*` and `*/`; " + backticked(token) + " begins no comment here.");
}

/// A `/*` that the end of the program reaches before its `*/`.
std::optional<Hint> commentNeverClosed(const HintContext& context) {
  if (!atEndOfInput(context.error) || !expects(context.error, "\"*/\"")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  if (scanned.blockComments.empty() || scanned.blockComments.back().closed) return std::nullopt;
  const size_t start = scanned.blockComments.back().start;
  const auto [line, column] = positionOf(context.source, start);
  return hintOver(context, start, 2,
                  "the comment that this `/*` on line " + std::to_string(line) +
                      " opens is never closed, so all the rest of the program is comment. End "
                      "it with `*/` where the comment should stop.");
}

/// A word of another language where a statement or a state must stand.
std::optional<Hint> otherLanguageWord(const HintContext& context) {
  const bool statementPlace = expects(context.error, "statement");
  const bool declarationPlace = expects(context.error, "declaration");
  if (!statementPlace && !declarationPlace) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view word = tokenAt(text, at);
  if (statementPlace && word == "{") {
    return editAt(context, at, 1, "",
                  "a `{` opens a block only after `state NAME`, `then` or `else`: remove this "
                  "one (and its `}`).");
  }
  if (word.empty() || !isNameChar(word[0])) return std::nullopt;
  if (std::all_of(word.begin(), word.end(), isDigit)) {
    return hintOver(context, at, word.size(), noNumbers(word));
  }
  std::string lowered;
  for (const char c : word) lowered += lower(c);
  const size_t nextAt = nextTokenFrom(text, at + word.size());
  const std::string_view next = tokenAt(text, nextAt);
  const size_t afterNextAt = nextTokenFrom(text, nextAt + next.size());
  const std::string_view afterNext = tokenAt(text, afterNextAt);
  // `steps = 0;`, `steps++;`, `x += 1;`: a variable given a value.
  const bool assigned = next == "=" || ((next == "+" || next == "-") &&
                                        (afterNext == "=" || afterNext == next));
  if (declarationPlace) {
    const bool variableWord =
        std::find(kVariableWords.begin(), kVariableWords.end(), lowered) != kVariableWords.end();
    // `const main = () => {` declares a function, `var count = 0;` a variable.
    const bool function = afterNext == "=" &&
                          tokenAt(text, nextTokenFrom(text, afterNextAt + 1)) == "(";
    if (assigned || (variableWord && !function && !next.empty() && isNameChar(next[0]))) {
      return hintOver(context, at, word.size(), kNoVariables);
    }
    if (variableWord || std::find(kOtherDeclarationWords.begin(), kOtherDeclarationWords.end(),
                                  lowered) != kOtherDeclarationWords.end()) {
      return editAt(context, at, word.size(), "state",
                    "a state begins with the word `state`, not " + backticked(word) +
                        ", and its body stands in braces: `state main { … }`.");
    }
    if (const std::optional<std::string> advice = otherWordAdvice(lowered)) {
      return hintOver(context, at, word.size(),
                      "there is no " + backticked(word) + " here: " + *advice);
    }
    if (next == "{") {
      return editAt(context, at, 0, "state ",
                    "a state's declaration begins with the word `state`: `state " +
                        std::string(word) + " { … }`.");
    }
    return std::nullopt;
  }
  if (assigned && !isKnownName(context, word)) {
    return hintOver(context, at, word.size(), kNoVariables);
  }
  if (lowered == "if" || lowered == "elif" || lowered == "unless") {
    const std::string noIf = "there is no " + backticked(word);
    const std::string how = "a test is a call, and `then` runs its block when the call gave true "
                            "(and `else` its own when it gave false)";
    if (next == "(") {
      return hintOver(context, at, word.size(),
                      noIf + " and no `(…)` around a test: " + how +
                          ": `call if_empty_left; then { … } else { … }`.");
    }
    if (lowered == "unless" && !next.empty() && isNameChar(next[0])) {
      // The block runs when the test gives false: that is the `else` of an
      // empty `then`, so no edit to `then` is offered.
      return hintOver(context, at, word.size(),
                      noIf + ": " + how + ": `call " +
                          std::string(isKnownName(context, next) ? next : "if_empty_left") +
                          "; then { } else { … }` runs the block when the test gives false.");
    }
    if (!next.empty() && isNameChar(next[0])) {
      const size_t after = nextTokenFrom(text, nextAt + next.size());
      std::string advice = noIf + ": " + how + ": `call " + std::string(next) +
                           "; then { … }`.";
      if (isKnownName(context, next) && tokenAt(text, after) == "{" &&
          text.find('\n', at) >= after) {
        return editAt(context, at, after - at, "call " + std::string(next) + "; then ", advice);
      }
      if (!isKnownName(context, next)) {
        advice = noIf + ": " + how + ", such as `call if_empty_left; then { … }`.";
      }
      return hintOver(context, at, word.size(), advice);
    }
    return hintOver(context, at, word.size(),
                    noIf + ": " + how + ": `call if_empty_left; then { … }`.");
  }
  if (lowered == "while" || lowered == "until" || lowered == "loop") {
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) + ": the body of a state runs again and "
                    "again by itself, until a `return` runs. Put what repeats in a state, and "
                    "stop it with a test: `call if_empty_left; then { return true; }`.");
  }
  if ((lowered == "repeat" || lowered == "do") && (next == "until" || next == "while")) {
    return hintOver(context, at, word.size(),
                    "there is no `repeat " + std::string(next) + "`: the body of a state runs "
                    "again and again by itself, and a test with a `return` in its block stops "
                    "it: `call if_empty_left; then { return true; }` at the place where it "
                    "should stop.");
  }
  if (lowered == "repeat" || lowered == "for" || lowered == "times") {
    const std::string count = !next.empty() && isDigit(next[0]) ? std::string(next) : "3";
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) + ": to make a call " + count +
                        " times, write it " + count + " times; to go on until something "
                        "happens, let a state's body repeat (it does, until a `return` runs).");
  }
  if (lowered == "forever" || lowered == "always") {
    return hintOver(context, at, word.size(),
                    "the body of a state already runs again and again, for ever, until a "
                    "`return` runs: leave out " + backticked(word) +
                        " and its braces, and write the steps straight in the body.");
  }
  if (std::find(kBlockEnds.begin(), kBlockEnds.end(), lowered) != kBlockEnds.end()) {
    return editAt(context, at, word.size(), "}",
                  "a block ends with `}`, not with " + backticked(word) + ".");
  }
  if (word == "true" || word == "false") {
    return editAt(context, at, 0, "return ",
                  "a state gives its result with `return`: `return " + std::string(word) + ";`.");
  }
  if (std::find(kVariableWords.begin(), kVariableWords.end(), lowered) != kVariableWords.end()) {
    return hintOver(context, at, word.size(), kNoVariables);
  }
  if (const std::optional<std::string> advice = otherWordAdvice(lowered);
      advice && !isKnownName(context, word)) {
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) + " here: " + *advice);
  }
  return std::nullopt;
}

/// A `,` where a statement ends: two calls joined as in a list.
std::optional<Hint> commaForSemicolon(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "," || !expects(context.error, ";")) return std::nullopt;
  return editAt(context, placeOf(context), 1, ";",
                "each call is a statement of its own and ends with `;`, as in `call move_right; "
                "call move_left;`: a `,` joins nothing here.");
}

/// A statement after the `}` that closed its state: one `}` too many, or a
/// statement outside every state.
std::optional<Hint> outsideAnyState(const HintContext& context) {
  if (!expects(context.error, "declaration") || atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view token = tokenAt(text, at);
  const auto [previous, where] = previousSignificant(text, at);
  if (token == "}") {
    return editAt(context, at, 1, "",
                  "this `}` closes nothing: every `{` before it is closed already. Remove it, "
                  "or the `}` before it that closed its block too early.");
  }
  if (token != "call" && token != "return" && token != "then" && token != "else") {
    return std::nullopt;
  }
  if (previous == '}') {
    const auto [line, column] = positionOf(context.source, where);
    return hintOver(context, at, token.size(),
                    "a statement stands inside the braces of a state, and the `}` on line " +
                        std::to_string(line) +
                        " closed the state before it: a `}` too many, or one too early.");
  }
  return hintOver(context, at, token.size(),
                  "a statement stands inside the braces of a state: `state main { " +
                      std::string(token) + " … }`.");
}

/// Two `;` in a row.
std::optional<Hint> doubleSemicolon(const HintContext& context) {
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  if (tokenAt(text, at) != ";" || previousSignificant(text, at).first != ';') return std::nullopt;
  return editAt(context, at, 1, "", "one `;` ends a statement: remove this second one.");
}

/// `else if`, and a condition after `then`.
std::optional<Hint> conditionAfterThen(const HintContext& context) {
  if (!expects(context.error, "{") || atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const size_t before = tokenBefore(text, at);
  if (before == std::string::npos) return std::nullopt;
  const std::string_view keyword = tokenAt(text, before);
  const std::string_view word = tokenAt(text, at);
  if (keyword == "else" && (word == "if" || word == "If")) {
    return hintOver(context, at, word.size(),
                    "there is no `else if`: in the `else` block, make the next test and its "
                    "`then`: `else { call if_empty_right; then { … } }`.");
  }
  if ((keyword == "then" || keyword == "else") && word == "(") {
    return hintOver(context, at, 1,
                    backticked(keyword) + " takes no test in `(…)`: the call just before `then` "
                    "is the test, and its block follows at once: `call if_empty_left; then { … } "
                    "else { … }`.");
  }
  if ((keyword != "then" && keyword != "else") || word.empty() || !isNameChar(word[0])) {
    return std::nullopt;
  }
  const size_t brace = nextTokenFrom(text, at + word.size());
  if (tokenAt(text, brace) != "{" && (isKeyword(word) || !isKnownName(context, word))) {
    return std::nullopt;
  }
  if (keyword == "else") {
    return hintOver(context, at, word.size(),
                    "`else` takes no test of its own: its block runs when the call before "
                    "`then` gave false. For a second test, make its call in the block: `else { "
                    "call " + std::string(word) + "; then { … } }`.");
  }
  // The call just before `then` is the test: a word repeating it goes.
  const size_t semicolon = tokenBefore(text, before);
  const size_t called = semicolon == std::string::npos ? semicolon : tokenBefore(text, semicolon);
  const bool repeated = called != std::string::npos && tokenAt(text, semicolon) == ";" &&
                        tokenAt(text, called) == word;
  const std::string text1 = "`then` takes no test of its own: it runs its block when the call "
                            "just before it gave true";
  if (repeated && text.find('\n', at) >= brace) {
    return editAt(context, at, brace - at, "",
                  text1 + ", here `call " + std::string(word) + ";`. Write `then {`.");
  }
  return hintOver(context, at, word.size(),
                  text1 + ": make the test a call first, `call " + std::string(word) +
                      "; then { … }`.");
}

/// What follows a state's name where its `{` must be.
std::optional<Hint> stateHeading(const HintContext& context) {
  if (!expects(context.error, "{")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const size_t name = tokenBefore(text, at);
  if (name == std::string::npos || !isNameChar(text[name])) return std::nullopt;
  const size_t keyword = tokenBefore(text, name);
  if (keyword == std::string::npos || tokenAt(text, keyword) != "state") return std::nullopt;
  const std::string_view stateName = tokenAt(text, name);
  const std::string_view token = tokenAt(text, at);
  const std::string shown = "`state " + std::string(stateName) + " { … }`";
  if (token == "(") {
    const size_t close = nextTokenFrom(text, at + 1);
    const std::string advice = "a state takes nothing in `(…)`: its name is followed by its "
                               "body in braces, " + shown + ".";
    if (tokenAt(text, close) == ")" && text.find('\n', at) > close) {
      return editAt(context, at, close + 1 - at, "", advice);
    }
    return hintOver(context, at, 1, advice);
  }
  if (token == ":") {
    return editAt(context, at, 1, "{",
                  "a state's body stands in braces, not after `:`: " + shown + ".");
  }
  const size_t nextAt = nextTokenFrom(text, at + token.size());
  const std::string_view next = tokenAt(text, nextAt);
  if (token == ";" && next == "{") {
    return editAt(context, at, 1, "", "no `;` follows a state's name: " + shown + ".");
  }
  if ((token == "-" || token == ".") && nextAt == at + 1 && !next.empty() && isNameChar(next[0])) {
    const std::string joinedName = std::string(stateName) + "_" + std::string(next);
    return editAt(context, at, 1, "_",
                  "a name holds letters, digits and `_`, but no " + backticked(token) +
                      ": join the words with `_`, `state " + joinedName + " { … }`.");
  }
  if (!token.empty() && isNameChar(token[0]) && !isKeyword(token)) {
    const size_t gap = name + stateName.size();
    if (text.find('\n', gap) < at) return std::nullopt;
    return editAt(context, gap, at - gap, "_",
                  "a state's name is one word, without spaces: join the words with `_`, as in `" +
                      std::string(stateName) + "_" + std::string(token) + "`.");
  }
  // A statement, or the end: the `{` was left out.
  return editAt(context, name + stateName.size(), 0, " {",
                "the body of a state begins with `{` right after its name: " + shown + ".");
}

/// A name that begins with a digit.
std::optional<Hint> nameWithDigitFirst(const HintContext& context) {
  if (!expects(context.error, "name")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view word = tokenAt(text, at);
  if (word.empty() || !isDigit(word[0])) return std::nullopt;
  size_t digits = 0;
  while (digits < word.size() && isDigit(word[digits])) ++digits;
  if (digits == word.size() && contextOf(context.error) == "in call statement") {
    return hintOver(context, at, word.size(),
                    "`call` is followed by the name of a builtin or a state, such as `call "
                    "move_right;`, never a number. " + capitalised(noNumbers(word)));
  }
  const std::string_view rest = word.substr(digits);
  const std::string better = rest.empty() || !isNameChar(rest[0]) || isDigit(rest[0])
                                 ? "step_" + std::string(word)
                                 : std::string(rest) + "_" + std::string(word.substr(0, digits));
  const std::string advice = "a name begins with a letter or `_`, never with a digit: " +
                             backticked(better) + ", say, in place of " + backticked(word) + ".";
  if (contextOf(context.error) == "in declaration") return editAt(context, at, word.size(), better, advice);
  return hintOver(context, at, word.size(), advice);
}

/// What follows the called name where the `;` must be, on the same line:
/// `()`, a `-`, a second word, a number.
std::optional<Hint> afterCalledName(const HintContext& context) {
  if (!expects(context.error, ";") || contextOf(context.error) != "in call statement" ||
      atEndOfInput(context.error)) {
    return std::nullopt;
  }
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const size_t name = tokenBefore(text, at);
  if (name == std::string::npos || !isNameChar(text[name])) return std::nullopt;
  const std::string_view called = tokenAt(text, name);
  const size_t nameEnd = name + called.size();
  if (text.find('\n', nameEnd) < at) return std::nullopt;  // the `;` missing at a line's end
  const std::string_view token = tokenAt(text, at);
  const std::string callOf = "`call " + std::string(called) + ";`";
  const size_t afterAt = nextTokenFrom(text, at + token.size());
  const bool lineEnds = text.find('\n', at) < afterAt || afterAt >= text.size();
  std::string calledLower;
  for (const char c : called) calledLower += lower(c);
  if ((token == ":" || token == "." || token == ",") && lineEnds) {
    return editAt(context, at, 1, ";",
                  "a statement ends with `;`, not with " + backticked(token) + ": " + callOf + ".");
  }
  if (token == "=" || token == "!" || token == "<" || token == ">") {
    return hintOver(context, at, 1,
                    "a call compares nothing: a test answers true or false by itself, and the "
                    "`then` after it runs when it answered true, the `else` when false: `call " +
                        std::string(called) + "; then { … } else { … }`.");
  }
  if (!isKnownName(context, called)) {
    if (const std::optional<std::string> advice = otherWordAdvice(calledLower)) {
      if (calledLower == "not" || calledLower == "and" || calledLower == "or" || token == "(") {
        return hintOver(context, name, called.size(),
                        "there is no " + backticked(called) + " here: " + *advice);
      }
    }
  }
  if (isKnownName(context, called)) {
    if (const std::optional<std::string> advice = otherWordAdvice(std::string(token));
        advice && (token == "and" || token == "or")) {
      return hintOver(context, at, token.size(),
                      "there is no " + backticked(token) + " here: " + *advice);
    }
  }
  if (token == "(") {
    const size_t close = nextTokenFrom(text, at + 1);
    const std::string advice = "a call takes nothing in `(…)`: " + callOf + ".";
    if (tokenAt(text, close) == ")" && text.find('\n', at) > close) {
      return editAt(context, at, close + 1 - at, "", advice);
    }
    return hintOver(context, at, 1, advice);
  }
  if (token.empty() || !isNameChar(token[0])) {
    if (token != "-" && token != ".") return std::nullopt;
    const size_t wordAt = at + 1;
    const std::string_view word = tokenAt(text, wordAt);
    if (word.empty() || !isNameChar(word[0])) return std::nullopt;
    if (token == "." && isKnownName(context, word)) {
      // `robot.move_right`: an operation called as a method of something.
      return editAt(context, name, wordAt - name, "",
                    "a builtin or a state is called by its name alone, with nothing and no `.` "
                    "before it: `call " + std::string(word) + ";`.");
    }
    const std::string joinedName = std::string(called) + "_" + std::string(word);
    const std::string advice = "a name holds letters, digits and `_`, but no " + backticked(token) +
                               ": " + backticked(std::string(called) + std::string(token) +
                                                 std::string(word)) +
                               " is read as " + backticked(called) + " and then " +
                               backticked(token) + ".";
    if (isKnownName(context, joinedName)) {
      return editAt(context, at, 1, "_", advice + " Join the words with `_`: `" + joinedName + "`.");
    }
    return hintOver(context, at, 1,
                    advice + " Names join words with `_`, as in `move_right`, and `" + joinedName +
                        "` is neither a builtin nor a state of this program either.");
  }
  if (isKeyword(called) && !isKeyword(token)) {
    // `call call move_right;`: the keyword twice.
    return editAt(context, name, at - name, "",
                  backticked(called) + " is a keyword, not a name: write `call` once, then the "
                  "name: `call " + std::string(token) + ";`.");
  }
  if (isKeyword(token)) return std::nullopt;  // a new statement: the `;` is missing
  if (isDigit(token[0]) && !isKnownName(context, called)) {
    return hintOver(context, name, called.size(),
                    "a call takes no number, and " + backticked(called) +
                        " is neither a builtin nor a state" +
                        (otherWordAdvice(calledLower, true) ? ": " + *otherWordAdvice(calledLower, true)
                                                            : ".") +
                        " " + capitalised(noNumbers(token)));
  }
  if (isDigit(token[0])) {
    return editAt(context, nameEnd, at + token.size() - nameEnd, "",
                  "a call takes no number: " + callOf + " does it once. To do it " +
                      std::string(token) + " times, write the call " + std::string(token) +
                      " times.");
  }
  if (isKnownName(context, called) && isKnownName(context, token)) {
    return editAt(context, nameEnd, at - nameEnd, "; call ",
                  "one call runs one builtin or state: write a call for each, `call " +
                      std::string(called) + "; call " + std::string(token) + ";`.");
  }
  const std::string joinedName = std::string(called) + "_" + std::string(token);
  const std::string advice = "a name is one word, without spaces: `" + std::string(called) + " " +
                             std::string(token) + "` is read as " + backticked(called) +
                             " and then " + backticked(token) + ", where the `;` must come.";
  const std::string whole = std::string(called) + std::string(token);
  if (isKnownName(context, whole)) {
    return editAt(context, nameEnd, at - nameEnd, "",
                  advice + " Write it in one piece: " + backticked(whole) + ".");
  }
  if (isKnownName(context, joinedName)) {
    return editAt(context, nameEnd, at - nameEnd, "_",
                  advice + " Join the words with `_`: `" + joinedName + "`.");
  }
  return hintOver(context, at, token.size(), advice);
}

/// A name in quotes, as a text is written elsewhere: `call "move_right";`.
std::optional<Hint> quotedName(const HintContext& context) {
  if (!expects(context.error, "name")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const char quote = at < text.size() ? text[at] : 0;
  if (quote != '"' && quote != '\'') return std::nullopt;
  const std::string_view word = tokenAt(text, at + 1);
  if (word.empty() || !isNameChar(word[0]) || at + 1 + word.size() >= text.size() ||
      text[at + 1 + word.size()] != quote) {
    return hintOver(context, at, 1, "a name is written without quotes: there are no texts in a "
                                    "program. `call move_right;`");
  }
  return editAt(context, at, word.size() + 2, std::string(word),
                "a name is written without quotes: `call " + std::string(word) + ";`.");
}

/// Statements after a `then … else` whose blocks both return.
std::optional<Hint> afterBothBranchesReturn(const HintContext& context) {
  const std::string& text = context.source.facts().scanned.text;
  if (previousSignificant(text, placeOf(context)).first != '}') return std::nullopt;
  return hintAt(context, "both blocks of the `then … else` before this statement end in a "
                         "`return`, so the state always leaves there and nothing after them ever "
                         "runs. Move this statement before the `then`, or remove it.");
}

/// A keyword used as the name of a state to call.
std::optional<Hint> keywordCalled(const HintContext& context) {
  const std::string_view name = nameOf(context.error);
  if (!isKeyword(name)) return std::nullopt;
  return hintAtName(context, name,
                    backticked(name) + " is a keyword, not the name of a state: `call` "
                    "is followed by the name of a builtin or a state, as in `call move_right;`.");
}

/// The robot's operations, each with what it does, in words.
const std::string kOperations =
    "move_left, move_right (a step), pick_up_left, pick_up_right, put_down_left, put_down_right "
    "(a rock, with the left or the right gripper), if_empty_left, if_empty_right, if_tilt_left, "
    "if_tilt_right (tests), remember, recall and trace";

/// Words for what the robot does that are not the names of its operations.
struct OtherWord {
  std::string_view word;
  std::string_view meant;  // the operation's name without its side, or a whole answer
  bool sided;
};
constexpr std::array<OtherWord, 15> kOtherWords = {{
    {"drop", "put_down", true},   {"put", "put_down", true},     {"place", "put_down", true},
    {"take", "pick_up", true},    {"grab", "pick_up", true},     {"pick", "pick_up", true},
    {"lift", "pick_up", true},    {"get", "pick_up", true},      {"go", "move", true},
    {"walk", "move", true},       {"step", "move", true},        {"is_empty", "if_empty", true},
    {"empty", "if_empty", true},  {"tilt", "if_tilt", true},     {"move", "move", true},
}};

/// A name that is neither a builtin nor a state, with no close one.
std::optional<Hint> unknownName(const HintContext& context) {
  const std::string name(nameOf(context.error));
  if (name == "main") return std::nullopt;
  if (closeNameOf(context, name)) return std::nullopt;
  const std::string declare = " To give a name to steps of your own, declare a state: `state " +
                              name + " { … }`.";
  std::string lowered;
  for (const char c : name) lowered += lower(c);
  // A builtin without its side: `pick_up` for pick_up_left and pick_up_right.
  std::vector<std::string> sided;
  for (const std::string_view builtin : builtinNames) {
    if (builtin.starts_with(lowered + "_") &&
        (builtin.ends_with("_left") || builtin.ends_with("_right")) &&
        builtin.size() - lowered.size() <= 6) {
      sided.push_back(backticked(builtin));
    }
  }
  if (sided.size() == 2) {
    return hintAtName(context, name,
                      backticked(name) + " is not a builtin on its own: the robot has " + sided[0] +
                          " and " + sided[1] + ". Say which side.");
  }
  std::string stem = lowered;
  std::string side;
  for (const std::string_view end : {"_left", "_right"}) {
    if (stem.ends_with(end)) {
      side = std::string(end);
      stem.resize(stem.size() - end.size());
    }
  }
  for (const OtherWord& other : kOtherWords) {
    if (stem != other.word) continue;
    const std::string meant = std::string(other.meant);
    const std::string options = side.empty() ? backticked(meant + "_left") + " and " +
                                                   backticked(meant + "_right")
                                             : backticked(meant + side);
    return hintAtName(context, name,
                      backticked(name) + " is no builtin: the robot does that with " + options +
                          "." + declare);
  }
  if (stem == "turn" || stem == "rotate" || stem == "face") {
    return hintAtName(context, name,
                      "the robot never turns: it moves along the strip with `move_left` and "
                      "`move_right`, and has a gripper on each side (`pick_up_left`, "
                      "`pick_up_right`)." + declare);
  }
  if (stem == "print" || stem == "show" || stem == "log" || stem == "say" || stem == "write" ||
      stem == "debug" || stem == "echo") {
    return hintAtName(context, name,
                      backticked(name) + " is no builtin: `call trace;` prints the line and what "
                      "the robot holds and sees, while it runs." + declare);
  }
  if (const std::optional<std::string> advice = otherWordAdvice(stem, true)) {
    return hintAtName(context, name, backticked(name) + " is no builtin: " + *advice + declare);
  }
  return hintAtName(context, name,
                    backticked(name) + " is neither a builtin nor a state of this program. The "
                    "robot can do: " + kOperations + "." + declare);
}

/// A state whose name the generated C code keeps for itself, or one with
/// a character outside ASCII.
std::optional<Hint> unusableStateName(const HintContext& context) {
  const std::string name(nameOf(context.error));
  if (context.error.kind() == Kind::StateNameReserved) {
    return hintAtName(context, name,
                      backticked(name) + " is a name the compiler needs for itself: "
                      "give the state another, such as `my_" + name + "`.");
  }
  if (context.error.kind() == Kind::StateNameOutsideAscii) {
    return hintAtName(context, name,
                      "a state's name may hold only the letters a to z and A to Z, digits and "
                      "`_`: no accents and no letters of other alphabets.");
  }
  return std::nullopt;
}

/// Where no rule knows the mistake: what the parser could have read at
/// the place, from what it expected there.
std::optional<Hint> whatMayStand(const HintContext& context) {
  const std::vector<std::string>& items = expectedItems(context.error);
  if (items.empty()) return std::nullopt;
  const std::string_view where = contextOf(context.error);
  std::vector<std::string> described;
  for (const std::string& item : items) described.push_back(describeExpected(item, where));
  const std::string may = joined(described);
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  if (atEndOfInput(context.error)) {
    return hintAt(context, "the program ends here, but first must come " + may + ".");
  }
  const std::string_view token = tokenAt(text, at);
  const std::string shown = shownToken(token);
  return hintOver(context, at, shown.empty() ? 1 : token.size(),
                  (shown.empty() ? std::string("this character") : shown) +
                      " cannot stand here. Here can stand " + may + ".");
}

/// The last answer, for a report no rule knows: it reads the report.
std::optional<Hint> readTheReport(const HintContext& context) {
  return hintAt(context, "the report above says what is wrong; the caret shows where.");
}

}  // namespace

const std::vector<HintRule>& hintRules() {
  const std::vector<DiagnosticKind> kSyntax = {Kind::UnexpectedText, Kind::UnexpectedEnd};
  static const std::vector<HintRule> rules = {
      {"keyword called", "a keyword called as a state", "call call;", {Kind::StateNotDeclared}, keywordCalled},
      {"misspelt name", "a called name close to a builtin or a declared state",
       "call move_rihgt;", {Kind::StateNotDeclared}, misspeltName},
      {"unknown name", "a called name that is neither a builtin nor a state", "call pick_up;",
       {Kind::StateNotDeclared}, unknownName},
      {"main missing", "no state main, or main spelt otherwise", "state Main { ... }", {Kind::MainNotDeclared}, mainMissing},
      {"other comment", "a comment begun with `#`, `--` or a lone `/`", "# turn back",
       {}, otherComment},
      {"comment never closed", "a `/*` without its `*/`", "/* to do", {Kind::UnexpectedEnd}, commentNeverClosed},
      {"other language", "`if`, `while`, `repeat`, `forever`, `end`, `def` or `function`, or "
       "`true;` alone", "if (x) { ... }", kSyntax, otherLanguageWord},
      {"call missing", "a builtin or a state named without `call`", "move_left;", {Kind::UnexpectedText}, callMissing},
      {"comma for semicolon", "two calls joined by `,`", "call move_right, call move_left;",
       {Kind::UnexpectedText}, commaForSemicolon},
      {"keyword slip", "a keyword in the wrong case or misspelt", "Return true; / cal move_left;",
       {Kind::UnexpectedText}, keywordSlip},
      {"outside any state", "a `}` too many, or a statement outside every state",
       "state main { ... } }", {Kind::UnexpectedText}, outsideAnyState},
      {"; after }", "a `;` after a closing brace", "state main { ... };", {Kind::UnexpectedText}, semicolonAfterBrace},
      {";;", "two `;` in a row", "call move_left;;", {}, doubleSemicolon},
      {"condition after then", "`else if`, or a test after `then`", "then if_empty_left { ... }",
       {Kind::UnexpectedText}, conditionAfterThen},
      {"state heading", "`()`, `:`, a space or no `{` after a state's name", "state main() {",
       kSyntax, stateHeading},
      {"quoted name", "a name in quotes", "call \"move_right\";", kSyntax, quotedName},
      {"digit first", "a name beginning with a digit", "state 2walk { ... }", kSyntax, nameWithDigitFirst},
      {"after the called name", "`()`, `-`, a second word or a number after a called name",
       "call move_left();", {Kind::UnexpectedText}, afterCalledName},
      {"missing ;", "a call or return without its `;`", "call move_left\\n return true;",
       kSyntax, missingSemicolon},
      {"then without braces", "`then` or `else` without a braced block", "then return true;",
       {Kind::UnexpectedText}, thenWithoutBraces},
      {"nested comment", "a block comment inside another", "/* a /* b */ c */", {}, nestedComment},
      {"missing }", "a block or state never closed", "state main { call move_left;",
       {Kind::UnexpectedEnd}, missingBrace},
      {"state in a state", "a state declared inside another", "state a { state b { } }",
       {Kind::UnexpectedText}, stateInsideState},
      {"return value", "a return without true or false", "return;", kSyntax, returnValue},
      {"else alone", "`else` without a `then` block before it", "call x; else { ... }", {Kind::UnexpectedText}, elseAlone},
      {"no return", "a state that never returns", "state walk { call move_right; }", {Kind::NoReturn}, noReturn},
      {"declared twice", "two states with one name", "state a { ... } state a { ... }",
       {Kind::StateDeclaredTwice}, declaredTwice},
      {"builtin as a state", "a state named like a builtin", "state move_left { ... }",
       {Kind::StateNamedLikeBuiltin}, builtinAsState},
      {"unusable name", "a state name the compiler keeps, or one outside ASCII", "state END { ... }",
       {Kind::StateNameReserved, Kind::StateNameOutsideAscii}, unusableStateName},
      {"after then and else", "a statement after a `then … else` whose blocks both return",
       "then { return true; } else { return false; } call move_left;", {Kind::UnreachableStatement}, afterBothBranchesReturn},
      {"unreachable", "a statement after a return", "return true; call move_left;",
       {Kind::UnreachableStatement}, unreachableStatement},
      {"no call result", "`then` with no call before it", "state main { then { ... } }",
       {Kind::NoCallResult}, noCallResult},
      {"what may stand", "any other syntax error: what the parser can read at the place",
       "state main { % }", kSyntax, whatMayStand},
      {"read the report", "any other report", "", {}, readTheReport},
  };
  return rules;
}

namespace {

/// The offset of each report of `text`, with the report: its syntax
/// error, or the checker's reports when it parses.
std::vector<std::pair<size_t, ParseError>> reportsOf(std::string_view text) {
  static const std::string kName = "edited.kog";
  std::vector<size_t> starts{text.starts_with("\xEF\xBB\xBF") ? size_t{3} : size_t{0}};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  std::vector<std::pair<size_t, ParseError>> reports;
  const auto add = [&](const ParseError& error) {
    const size_t line = static_cast<size_t>(std::max(1, error.position().line()));
    const size_t start = starts[std::min(line, starts.size()) - 1];
    const size_t offset = start + offsetOf(text.substr(start), error.position().column());
    reports.emplace_back(offset, error);
  };
  const std::variant<Program, ParseError> parsed = parseProgram(kName, text);
  if (const ParseError* error = std::get_if<ParseError>(&parsed)) {
    add(*error);
  } else {
    checkProgram(kName, std::get<Program>(parsed), [&](ParseError&& error) { add(error); });
  }
  return reports;
}

bool byOffset(const std::pair<size_t, ParseError>& a, const std::pair<size_t, ParseError>& b) {
  return a.first < b.first;
}

enum class EditCheck { kMends, kFails, kNotTried };

/// Whether the edit of `hint` mends its diagnostic: the edited source, parsed
/// and checked again, no longer has the report and has no report at or
/// before its place that the source did not have. Only the first
/// `kCheckedEdits` edits of a check are tried, and only while the texts
/// checked again (the source itself among them, for its reports) come to no
/// more than `kCheckedEditBytes`: past that an edit is not offered.
EditCheck editMends(const HintContext& context, const Hint& hint) {
  HintSource::Facts& facts = context.source.facts();
  const std::string_view text = context.source.text();
  const size_t budget = kCheckedEditBytes;
  if (facts.editsChecked >= kCheckedEdits) return EditCheck::kNotTried;
  // The source's reports and one edited source must fit, or none is tried.
  if (!facts.reportsKnown && context.program != nullptr && 2 * text.size() > budget) {
    return EditCheck::kNotTried;
  }
  if (!facts.reportsKnown) {
    facts.reportsKnown = true;
    if (context.program != nullptr) {
      facts.bytesChecked += text.size();
      facts.reports = reportsOf(text);
    } else {
      facts.reports.emplace_back(placeOf(context), context.error);
    }
    std::stable_sort(facts.reports.begin(), facts.reports.end(), byOffset);
  }
  if (facts.bytesChecked + text.size() > budget) return EditCheck::kNotTried;
  ++facts.editsChecked;
  facts.bytesChecked += text.size();

  const size_t at = sourceOffset(context.source, hint.line, hint.column);
  const size_t width = std::min(static_cast<size_t>(hint.width), text.size() - std::min(at, text.size()));
  const std::string& replacement = *hint.replacement;
  std::string edited(text.substr(0, at));
  edited += replacement;
  edited += text.substr(std::min(at + width, text.size()));
  const size_t place = placeOf(context);
  const size_t last = std::max(place, at + width);
  for (const auto& edit : reportsOf(edited)) {
    const size_t offset = edit.first;
    const ParseError& report = edit.second;
    // Back to the source's offsets: within the replacement, its start.
    const size_t original = offset < at                         ? offset
                            : offset >= at + replacement.size() ? offset - replacement.size() + width
                                                                : at;
    if (original == place && report.sameReport(context.error)) return EditCheck::kFails;
    if (original > last) continue;
    const auto [from, to] = std::equal_range(facts.reports.begin(), facts.reports.end(),
                                             std::make_pair(original, report), byOffset);
    if (std::none_of(from, to, [&](const auto& known) { return known.second.sameReport(report); })) {
      return EditCheck::kFails;
    }
  }
  return EditCheck::kMends;
}

}  // namespace

std::optional<Hint> hintFor(const HintContext& context) {
  if (context.source.text().size() > kLargestHintedSource) return std::nullopt;
  for (const HintRule& rule : hintRules()) {
    if (!rule.answers(context.error.kind())) continue;
    std::optional<Hint> hint = rule.find(context);
    if (!hint) continue;
    if (hint->replacement) {
      const EditCheck check = editMends(context, *hint);
      // "Did you mean X?" where X would be a mistake too says nothing true.
      if (check == EditCheck::kFails && hint->onlyItsEdit) continue;
      if (check != EditCheck::kMends) hint->replacement.reset();
    }
    hint->rule = rule.name;
    return hint;
  }
  return std::nullopt;
}

std::string formatHint(const Hint& hint, const HintSource& source) {
  const std::string_view text = lineOf(source, hint.line);
  const std::string number = std::to_string(hint.line);
  const std::string gutter(number.size(), ' ');
  // The caret line keeps the tabs of the source line, so that it lines up
  // wherever the terminal puts its tab stops.
  const size_t offset = offsetOf(text, hint.column);
  std::string caret;
  for (size_t i = 0; i < offset && i < text.size(); ++i) caret += text[i] == '\t' ? '\t' : ' ';
  caret += '^';
  if (hint.width > 1) caret += std::string(static_cast<size_t>(hint.width - 1), '~');
  // Control characters, C1 ones (two bytes in UTF-8) too, are shown as
  // '?', one for each byte so that the caret still lines up: a terminal
  // would act on them.
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {
      shown += "??";
      ++i;
      continue;
    }
    shown += (byte < 32 && byte != '\t') || byte == 127 ? '?' : text[i];
  }
  return "  " + number + " | " + shown + "\n  " + gutter + " | " + caret + "\n  hint: " +
         hint.text + "\n\n";
}

}  // namespace dodar
