// The outline is read in two steps: a token reader built on the parser's
// own blanks (lexical::skipBlanks) and name characters (char_class.h), and
// a pass over the tokens that keeps count of braces only, and lets a
// "state" word end the declaration before it, wherever it stands.
#include "frontend/outline.h"

#include <optional>
#include <utility>

#include "base/builtins.h"
#include "frontend/char_class.h"
#include "frontend/lexical_rules.h"

namespace dodar {

namespace {

/// A name, or any other character alone, and the places of its first and
/// last characters.
struct Token {
  std::string_view text;
  bool word = false;
  SourcePos first;
  SourcePos last;

  bool is(std::string_view keyword) const { return word && text == keyword; }
};

/// The tokens of a text, one at a time.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : in_{text}, at_{0, SourcePos()} {}

  /// The next token; nothing at the end of the text, or where a block
  /// comment that is never closed begins.
  std::optional<Token> next() {
    const auto blanks = lexical::skipBlanks(in_, at_);
    if (!blanks.ok) {
      at_.offset = in_.text.size();
      return std::nullopt;
    }
    at_ = blanks.state;
    const std::string_view text = in_.text;
    if (at_.offset >= text.size()) return std::nullopt;
    Token token;
    token.word = isNameStart(static_cast<unsigned char>(text[at_.offset]));
    size_t end = at_.offset + 1;
    if (token.word) {
      while (end < text.size() && isNameChar(static_cast<unsigned char>(text[end]))) ++end;
    }
    token.text = text.substr(at_.offset, end - at_.offset);
    token.first = at_.pos;
    token.last = updatePosString(at_.pos, token.text.substr(0, token.text.size() - 1));
    at_ = {end, updatePosString(at_.pos, token.text)};
    return token;
  }

 private:
  parsing::Input in_;
  parsing::State at_;
};

/// A UTF-8 byte order mark is no part of the program, as for the parser.
std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

/// A name after "state" or "call": any word but "state", which starts the
/// next declaration however the one before it ends.
bool isNameAfterKeyword(const std::optional<Token>& token) {
  return token && token->word && !token->is("state");
}

}  // namespace

std::vector<OutlineState> outlineProgram(std::string_view text) {
  Tokens tokens(withoutByteOrderMark(text));
  std::vector<OutlineState> states;
  // The declaration being read, the braces open in it, and the last
  // character it has reached.
  std::optional<OutlineState> open;
  int depth = 0;
  SourcePos reached;
  const auto close = [&](const SourcePos& last) {
    open->last = last;
    if (!open->name.empty()) states.push_back(std::move(*open));
    open.reset();
  };

  std::optional<Token> token = tokens.next();
  while (token) {
    if (token->is("state")) {
      if (open) close(reached);
      open.emplace();
      open->first = token->first;
      reached = token->last;
      depth = 0;
      token = tokens.next();
      if (isNameAfterKeyword(token)) {
        open->name = token->text;
        open->place = token->first;
        reached = token->last;
        token = tokens.next();
      }
      continue;
    }
    if (!open) {
      // Outside every declaration nothing counts.
      token = tokens.next();
      continue;
    }
    reached = token->last;
    if (token->is("call")) {
      token = tokens.next();
      if (isNameAfterKeyword(token)) {
        open->calls.push_back({token->text, token->first, isBuiltinName(token->text)});
        reached = token->last;
        token = tokens.next();
      }
      continue;
    }
    if (token->text == "{") {
      ++depth;
    } else if (token->text == "}" && --depth <= 0) {
      close(token->last);
    }
    token = tokens.next();
  }
  if (open) close(reached);
  return states;
}

}  // namespace dodar
