// The hints to slips in the shape of a program: a statement outside every
// state, a state inside another, a state's heading, a test after `then`, a
// block without braces, an `else` alone, a `}` missing (and the one that
// was most likely misplaced), and block comments nested or never closed.
#include <algorithm>
#include <string>
#include <vector>

#include "frontend/char_class.h"
#include "hints/hint_making.h"
#include "hints/hint_source.h"
#include "hints/near_names.h"
#include "hints/rules.h"

namespace dodar::hinting {

namespace {

/// The indentation of the line that holds `offset`: its leading blanks,
/// a tab counted to the next multiple of 8.
int indentationAt(const HintSource& source, size_t offset) {
  const std::string_view text = lineOf(source, positionOf(source, offset).first);
  size_t blanks = 0;
  while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
  // Columns count from 1, indentation from 0, hence the minus one. A tab followed by two blanks
  // gives 10.
  return columnOf(text, blanks) - 1;
}

/// After the `{` at `unclosed`, the first block whose `{` ends its line and
/// whose `}`, first on its own line, is indented less than the `{`'s line:
/// the lines of that `{` and that `}`.
std::optional<std::pair<int, int>> misplacedClose(const HintContext& context, size_t unclosed) {
  const std::string& text = context.source.facts().scanned.text;
  // A stack of the blocks opened after `unclosed`. The caller passes a `{` that is never closed,
  // so each `}` behind it pairs with a `{` that also lies behind it.
  std::vector<size_t> open;
  for (size_t i = unclosed + 1; i < text.size(); ++i) {
    if (text[i] == '{') open.push_back(i);
    if (text[i] != '}' || open.empty()) continue;
    const size_t opener = open.back();
    open.pop_back();
    const auto [openLine, openColumn] = positionOf(context.source, opener);
    const auto [closeLine, closeColumn] = positionOf(context.source, i);
    // A block on one line says nothing about indentation, so it is passed over.
    if (openLine == closeLine) continue;
    // The indentation counts from 0 and the column from 1, so they match after adding one. A `}`
    // behind other text on its line shows no intended depth.
    if (indentationAt(context.source, i) + 1 != closeColumn) continue;  // not first on its line
    if (indentationAt(context.source, i) < indentationAt(context.source, opener)) {
      return std::make_pair(openLine, closeLine);
    }
  }
  return std::nullopt;
}

}  // namespace

/// A `/*` that the end of the program reaches before its `*/`.
std::optional<Hint> commentNeverClosed(const HintContext& context) {
  // The expected item is compared with its double quotes included, which is why they are part of
  // the string.
  if (!atEndOfInput(context.error) || !expects(context.error, "\"*/\"")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  // An unclosed comment runs to the end of the text, so nothing can follow it, and checking the
  // last comment is enough.
  if (scanned.blockComments.empty() || scanned.blockComments.back().closed) return std::nullopt;
  const size_t start = scanned.blockComments.back().start;
  const auto [line, column] = positionOf(context.source, start);
  return hintOver(context, start, 2,
                  "the comment that this `/*` on line " + std::to_string(line) +
                      " opens is never closed, so all the rest of the program is comment. End "
                      "it with `*/` where the comment should stop.");
}

/// A statement after the `}` that closed its state: one `}` too many, or a
/// statement outside every state.
std::optional<Hint> outsideAnyState(const HintContext& context) {
  if (!expects(context.error, "declaration") || atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view token = tokenAt(text, at);
  const auto [previous, where] = previousSignificant(text, at);
  // A declaration is expected where no state is open, so a `}` here has no partner. This is tested
  // first, as the statement words below do not include it.
  if (token == "}") {
    return editAt(context, at, 1, "",
                  "this `}` closes nothing: every `{` before it is closed already. Remove it, "
                  "or the `}` before it that closed its block too early.");
  }
  // Just the four words that begin a statement or a part of one count. Other text at this level is
  // some other slip and gets no hint here.
  if (token != "call" && token != "return" && token != "then" && token != "else") {
    return std::nullopt;
  }
  // A `}` before the statement suggests that its state was closed too early, so the message names
  // that line. Without one the statement never had a state, and the last return shows the form of
  // one.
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

/// `else if`, and a condition after `then`.
std::optional<Hint> conditionAfterThen(const HintContext& context) {
  if (!expects(context.error, "{") || atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // The rule turns on two tokens: the keyword before the error and the word at it, where the `{`
  // should have been.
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
    return hintOver(
        context, at, 1,
        backticked(keyword) +
            " takes no test in `(…)`: the call just before `then` "
            "is the test, and its block follows at once: `call if_empty_left; then { … } "
            "else { … }`.");
  }
  if ((keyword != "then" && keyword != "else") || word.empty() || !isNameChar(word[0])) {
    return std::nullopt;
  }
  // The place of the token after the word, whether or not that is a `{`.
  const size_t brace = nextTokenFrom(text, at + word.size());
  // Before a `{`, whatever name stands there is taken for a test. Without the `{` it must be a
  // known name and no keyword, so `then call move_right;` is left to thenWithoutBraces.
  if (tokenAt(text, brace) != "{" && (isKeyword(word) || !isKnownName(context, word))) {
    return std::nullopt;
  }
  if (keyword == "else") {
    return hintOver(context, at, word.size(),
                    "`else` takes no test of its own: its block runs when the call before "
                    "`then` gave false. For a second test, make its call in the block: `else { "
                    "call " +
                        std::string(word) + "; then { … } }`.");
  }
  // The call just before `then` is the test: a word repeating it goes.
  const size_t semicolon = tokenBefore(text, before);
  // Steps back from `then` over the `;` to the word before it. A missing token is passed on as
  // npos, so the check for `called` below covers both steps.
  const size_t called = semicolon == std::string::npos ? semicolon : tokenBefore(text, semicolon);
  const bool repeated = called != std::string::npos && tokenAt(text, semicolon) == ";" &&
                        tokenAt(text, called) == word;
  const std::string text1 =
      "`then` takes no test of its own: it runs its block when the call "
      "just before it gave true";
  // The edit must stay on one line, so a break before the next token rules it out. In `call
  // if_empty_left; then if_empty_left {` it deletes 14 characters, the word and the blank after
  // it, and the earlier call remains as the test.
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
  // Walks back two tokens, to the name and then to `state`. Without this a `{` missing after
  // `then` or `else` would be taken for a slip in a heading.
  const size_t name = tokenBefore(text, at);
  if (name == std::string::npos || !isNameChar(text[name])) return std::nullopt;
  const size_t keyword = tokenBefore(text, name);
  if (keyword == std::string::npos || tokenAt(text, keyword) != "state") return std::nullopt;
  const std::string_view stateName = tokenAt(text, name);
  const std::string_view token = tokenAt(text, at);
  const std::string shown = "`state " + std::string(stateName) + " { … }`";
  if (token == "(") {
    const size_t close = nextTokenFrom(text, at + 1);
    const std::string advice =
        "a state takes nothing in `(…)`: its name is followed by its "
        "body in braces, " +
        shown + ".";
    // As with a call, empty brackets on the same line are deleted, while brackets holding
    // something are pointed at without an edit.
    if (tokenAt(text, close) == ")" && text.find('\n', at) > close) {
      return editAt(context, at, close + 1 - at, "", advice);
    }
    return hintOver(context, at, 1, advice);
  }
  if (token == ":") {
    // The `:` itself becomes the `{`, so `state main:` turns into `state main {`. The closing `}`
    // is still up to the writer.
    return editAt(context, at, 1, "{",
                  "a state's body stands in braces, not after `:`: " + shown + ".");
  }
  const size_t nextAt = nextTokenFrom(text, at + token.size());
  const std::string_view next = tokenAt(text, nextAt);
  // The `;` is removed just when the `{` follows it, as then it is the one thing wrong with the
  // heading.
  if (token == ";" && next == "{") {
    return editAt(context, at, 1, "", "no `;` follows a state's name: " + shown + ".");
  }
  // Having `nextAt` equal `at + 1` means that nothing stands between the sign and the next word,
  // as in `state go-home {`, which becomes `state go_home {`.
  if ((token == "-" || token == ".") && nextAt == at + 1 && !next.empty() && isNameChar(next[0])) {
    const std::string joinedName = std::string(stateName) + "_" + std::string(next);
    return editAt(context, at, 1, "_",
                  "a name holds letters, digits and `_`, but no " + backticked(token) +
                      ": join the words with `_`, `state " + joinedName + " { … }`.");
  }
  if (!token.empty() && isNameChar(token[0]) && !isKeyword(token)) {
    // The end of the name. The edit replaces the blanks from here to the second word: in `state go
    // home {` the gap is offset 8, `at` is 9, and one character becomes `_`.
    const size_t gap = name + stateName.size();
    // A word on a later line is not the second half of the name, and the edit could not span the
    // break.
    if (text.find('\n', gap) < at) return std::nullopt;
    return editAt(context, gap, at - gap, "_",
                  "a state's name is one word, without spaces: join the words with `_`, as in `" +
                      std::string(stateName) + "_" + std::string(token) + "`.");
  }
  // A statement, or the end: the `{` was left out.
  return editAt(context, name + stateName.size(), 0, " {",
                "the body of a state begins with `{` right after its name: " + shown + ".");
}

// Handles a `then` or `else` whose block does not open with `{`. A stray `;` is removed, another
// kind of bracket is explained, and for anything else the statement found there is shown inside
// braces.
std::optional<Hint> thenWithoutBraces(const HintContext& context) {
  if (!expects(context.error, "{") || atEndOfInput(context.error)) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  const auto [previous, where] = previousSignificant(scanned.text, at);
  if (where == std::string::npos) return std::nullopt;
  // The keyword must be the last word before the error, otherwise the missing `{` belongs to
  // something else, such as a state's heading.
  const std::string_view word = wordBefore(scanned.text, where + 1);
  if (word != "then" && word != "else") return std::nullopt;
  const std::string_view token = tokenAt(scanned.text, at);
  // Skipping one character is enough because the result is used just when `token` is a `;`.
  const std::string_view after = tokenAt(scanned.text, nextTokenFrom(scanned.text, at + 1));
  if (token == ";" && after == "{") {
    return editAt(context, at, 1, "",
                  "no `;` follows " + backticked(word) + ": its block comes straight after it, `" +
                      std::string(word) + " { … }`.");
  }
  if (token == "[" || token == ":" || token == "(") {
    return hintOver(context, at, 1,
                    "a block stands in braces, `{` and `}`, not " +
                        std::string(token == "["   ? "in `[ ]`"
                                    : token == ":" ? "after `:`"
                                                   : "in `( )`") +
                        ": `" + std::string(word) + " { … }`, with its statements inside.");
  }
  // The statement that stands there, shown in its braces.
  std::string statement = "return true;";
  // The statement is quoted in the message if a `;` ends it before a line break or a brace, and if
  // fewer than 60 characters come before that `;`. `then call move_right;` is shown as `then {
  // call move_right; }`.
  const size_t end = scanned.text.find_first_of(";\n{}", at);
  if (end != std::string::npos && scanned.text[end] == ';' && end - at < 60) {
    statement = scanned.text.substr(at, end + 1 - at);
    // Control characters and bytes outside ASCII would garble the message, and a backtick would
    // end the quoted code early, so such a statement gives way to the plain example. The cast
    // keeps the comparison right where char is signed.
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
  const auto after = std::upper_bound(scanned.blockComments.begin(), scanned.blockComments.end(),
                                      at, [](size_t place, const Scanned::Comment& comment) {
                                        return place < comment.end;
                                      });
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

// Pairs the braces of the whole program and reports the innermost `{` left open when the text
// ends.
std::optional<Hint> missingBrace(const HintContext& context) {
  if (!atEndOfInput(context.error) || !expects(context.error, "}")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  std::vector<size_t> open;
  for (size_t i = 0; i < scanned.text.size(); ++i) {
    if (scanned.text[i] == '{') open.push_back(i);
    // A `}` with nothing open is ignored, so that pop_back is not called on an empty vector.
    if (scanned.text[i] == '}' && !open.empty()) open.pop_back();
  }
  if (open.empty()) return std::nullopt;
  // Pairing alone may blame the wrong block: if an inner block lacks its `}`, it takes the outer
  // one's, and the outer `{` is left over. The search by indentation below is there to name the
  // inner block.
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

// Two slips share this error: a whole state begun before the last was closed, and the word `state`
// put in front of a statement. The word after `state` tells them apart.
std::optional<Hint> stateInsideState(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "state" || !expects(context.error, "}")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // The 5 is the length of `state`, so the search for the next token starts right behind it.
  const size_t nameAt = nextTokenFrom(text, at + 5);
  const std::string_view name = tokenAt(text, nameAt);
  if (isKeyword(name)) {
    const std::string words =
        "`state` declares a new state, outside every other; here, inside a state, "
        "leave it out: `" +
        std::string(name) + " …`.";
    // An edit stays on its line: the word after `state` may stand on the next.
    if (text.find('\n', at) < nameAt) return hintOver(context, at, 5, words);
    // Deletes `state` and the gap after it: `state call move_right;` loses 6 characters and begins
    // with `call`.
    return editAt(context, at, nameAt - at, "", words);
  }
  return hintAt(context,
                "a state is declared on its own, not inside another: close the state "
                "before with `}` first.");
}

// An `else` the parser did not expect. If it stands inside a `then` block that is still open, the
// hint closes that block, and otherwise it states where an `else` belongs.
std::optional<Hint> elseAlone(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "else") return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // When a `}` stands right before the `else`, a missing one is not the cause, so the search for
  // an open block is skipped.
  if (previousSignificant(text, at).first != '}') {
    // The block that holds the `else`: is it a `then`'s, never closed?
    std::vector<size_t> open;
    // Counts braces just up to the `else`, so the top of the stack is the innermost block around
    // it. A `}` with nothing open is ignored.
    for (size_t i = 0; i < at && i < text.size(); ++i) {
      if (text[i] == '{') open.push_back(i);
      if (text[i] == '}' && !open.empty()) open.pop_back();
    }
    if (!open.empty()) {
      const size_t keyword = tokenBefore(text, open.back());
      // The token before the block's `{` tells what opened it. For a state's body it is the name,
      // and then a `}` here would close the state, so no edit is offered.
      if (keyword != std::string::npos && tokenAt(text, keyword) == "then") {
        const int line = positionOf(context.source, keyword).first;
        // Width 0 puts the `}` in front of the `else`: `then { call move_right; else {` becomes
        // `then { call move_right; } else {`.
        return editAt(context, at, 0, "} ",
                      "the block of the `then` on line " + std::to_string(line) +
                          " is still open here: close it with `}` before `else`, as in `then { "
                          "… } else { … }`.");
      }
    }
  }
  return hintAt(context,
                "`else` comes right after the `}` of a `then` block: "
                "`then { ... } else { ... }`.");
}

}  // namespace dodar::hinting
