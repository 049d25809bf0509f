// The hints to habits brought from other languages and from block
// languages: a comment begun with `#` or `--`, and where a statement or a
// state must stand, `if`, `while`, `repeat`, `end`, a declaration by `def`
// or `function`, a variable given a value, or another word of the table
// of other_words.h.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "frontend/char_class.h"
#include "hints/hint_making.h"
#include "hints/hint_source.h"
#include "hints/near_names.h"
#include "hints/other_words.h"
#include "hints/rules.h"

namespace dodar::hinting {

namespace {

/// Words that begin a declaration elsewhere.
constexpr std::array<std::string_view, 16> kOtherDeclarationWords = {
    "def", "function", "func",   "fn",     "void", "procedure", "proc",   "sub",
    "int", "bool",     "static", "public", "let",  "var",       "method", "when"};

/// Words that declare a variable elsewhere.
constexpr std::array<std::string_view, 8> kVariableWords = {"var", "let",     "const", "int",
                                                            "set", "integer", "dim",   "local"};

/// Words that end a block elsewhere.
constexpr std::array<std::string_view, 6> kBlockEnds = {"end",  "endif",    "fi",
                                                        "done", "endwhile", "od"};

}  // namespace

/// `#`, `--` or a lone `/` where a comment was meant, at any place.
std::optional<Hint> otherComment(const HintContext& context) {
  // A report at the end of the input is declined first, before any token is looked up.
  if (atEndOfInput(context.error)) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view token = tokenAt(text, at);
  // The whole token is compared, so a single `-` or a `//` does not match; only the three
  // spellings listed here do.
  if (token != "#" && token != "--" && token != "/") return std::nullopt;
  // The edit covers the token and nothing after it: `# note` and `-- note` both become `// note`.
  return editAt(context, at, token.size(), "//",
                "a comment begins with `//` and runs to the end of the line, or stands between "
                "`/*` and `*/`; " +
                    backticked(token) + " begins no comment here.");
}

/// A word of another language where a statement or a state must stand.
std::optional<Hint> otherLanguageWord(const HintContext& context) {
  // What the report expected decides which half of the rules runs. A report that expects neither a
  // statement nor a declaration is no business of this rule.
  const bool statementPlace = expects(context.error, "statement");
  const bool declarationPlace = expects(context.error, "declaration");
  if (!statementPlace && !declarationPlace) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view word = tokenAt(text, at);
  // This stands before the test for a name character, which a `{` would not pass. The edit takes
  // out the one brace only; its `}` is left to the reader, so the message names it.
  if (statementPlace && word == "{") {
    return editAt(context, at, 1, "",
                  "a `{` opens a block only after `state NAME`, `then` or `else`: remove this "
                  "one (and its `}`).");
  }
  // The test for an empty token comes first because `word[0]` may not be read without it. From
  // here on the token begins like a name or a number.
  if (word.empty() || !isNameChar(word[0])) return std::nullopt;
  // Only a token made of digits throughout is a number here: `12` gets the advice, `12x` goes on
  // as a word.
  if (std::all_of(word.begin(), word.end(), isDigit)) {
    return hintOver(context, at, word.size(), noNumbers(word));
  }
  // The tables hold small letters, so they are searched with `lowered`, and `Def` is found as
  // `def`. Messages quote `word` as it was typed, and isKnownName() gets it so too, since it
  // compares a state's name letter by letter.
  std::string lowered;
  for (const char c : word) lowered += lower(c);
  // Two tokens of lookahead tell a variable from a call. For `x += 1;` they are `+` and `=`, for
  // `steps++;` they are `+` and `+`, and both count as assigned; for `steps = 0;` the first alone
  // is enough.
  const size_t nextAt = nextTokenFrom(text, at + word.size());
  const std::string_view next = tokenAt(text, nextAt);
  const size_t afterNextAt = nextTokenFrom(text, nextAt + next.size());
  const std::string_view afterNext = tokenAt(text, afterNextAt);
  // `steps = 0;`, `steps++;`, `x += 1;`: a variable given a value.
  const bool assigned = next == "=" ||
                        ((next == "+" || next == "-") && (afterNext == "=" || afterNext == next));
  // Every path of this block ends in a return, so the rules below it see statement places only.
  if (declarationPlace) {
    // `var`, `let` and `int` stand in both lists of words, so the question of a variable must be
    // settled before the edit to `state` is offered. The `+ 1` below steps over the `=` to the
    // token after it: `(` in `const main = () => {`, but `0` in `var count = 0;`.
    const bool variableWord = std::find(kVariableWords.begin(), kVariableWords.end(), lowered) !=
                              kVariableWords.end();
    // `const main = () => {` declares a function, `var count = 0;` a variable.
    const bool function = afterNext == "=" &&
                          tokenAt(text, nextTokenFrom(text, afterNextAt + 1)) == "(";
    if (assigned || (variableWord && !function && !next.empty() && isNameChar(next[0]))) {
      return hintOver(context, at, word.size(), kNoVariables);
    }
    // A variable word gets this far when it declares a function or has no name after it. Only the
    // word is replaced: `def main {` becomes `state main {`.
    if (variableWord || std::find(kOtherDeclarationWords.begin(), kOtherDeclarationWords.end(),
                                  lowered) != kOtherDeclarationWords.end()) {
      return editAt(context, at, word.size(), "state",
                    "a state begins with the word `state`, not " + backticked(word) +
                        ", and its body stands in braces: `state main { … }`.");
    }
    // The table is asked before the `{` test below, so `loop {` is told how a body repeats and is
    // not turned into a state called `loop`.
    if (const std::optional<std::string> advice = otherWordAdvice(lowered)) {
      return hintOver(context, at, word.size(),
                      "there is no " + backticked(word) + " here: " + *advice);
    }
    // A length of 0 makes the edit an insertion: `main {` becomes `state main {`.
    if (next == "{") {
      return editAt(context, at, 0, "state ",
                    "a state's declaration begins with the word `state`: `state " +
                        std::string(word) + " { … }`.");
    }
    return std::nullopt;
  }
  // A builtin or a declared state before `=` is passed over here, so that a name the program knows
  // is not called a variable.
  if (assigned && !isKnownName(context, word)) {
    return hintOver(context, at, word.size(), kNoVariables);
  }
  // The cases run from the narrowest to the widest: a parenthesis, `unless` with a name, a name,
  // and last anything else. They share `noIf` and `how`, so a change to either shows in all the
  // messages.
  if (lowered == "if" || lowered == "elif" || lowered == "unless") {
    const std::string noIf = "there is no " + backticked(word);
    const std::string how =
        "a test is a call, and `then` runs its block when the call gave true "
        "(and `else` its own when it gave false)";
    // What stands inside the parentheses is not read, so the message shows a fixed example and
    // offers no edit.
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
    // `after` is where the token behind the name begins, which is the end of the stretch that an
    // edit would replace.
    if (!next.empty() && isNameChar(next[0])) {
      const size_t after = nextTokenFrom(text, nextAt + next.size());
      std::string advice = noIf + ": " + how + ": `call " + std::string(next) + "; then { … }`.";
      // An edit is made only for a known name with its `{` on the same line. `if if_empty_left {`
      // becomes `call if_empty_left; then {`, the brace itself being kept. When no line break
      // follows, find() gives npos, the largest size_t, and the comparison still holds.
      if (isKnownName(context, next) && tokenAt(text, after) == "{" &&
          text.find('\n', at) >= after) {
        return editAt(context, at, after - at, "call " + std::string(next) + "; then ", advice);
      }
      // The text built above tells the reader to call `next`. For a name that is neither a builtin
      // nor a state that would only lead to another error, so a builtin takes its place.
      if (!isKnownName(context, next)) {
        advice = noIf + ": " + how + ", such as `call if_empty_left; then { … }`.";
      }
      return hintOver(context, at, word.size(), advice);
    }
    return hintOver(context, at, word.size(),
                    noIf + ": " + how + ": `call if_empty_left; then { … }`.");
  }
  // `loop` is also in the table of other_words.h; being tested here first, it gets this longer
  // advice at a statement place.
  if (lowered == "while" || lowered == "until" || lowered == "loop") {
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) +
                        ": the body of a state runs again and "
                        "again by itself, until a `return` runs. Put what repeats in a state, and "
                        "stop it with a test: `call if_empty_left; then { return true; }`.");
  }
  // The pair of words is tested before the single `repeat` below, which would match as well and
  // talk of a number of times.
  if ((lowered == "repeat" || lowered == "do") && (next == "until" || next == "while")) {
    return hintOver(context, at, word.size(),
                    "there is no `repeat " + std::string(next) +
                        "`: the body of a state runs "
                        "again and again by itself, and a test with a `return` in its block stops "
                        "it: `call if_empty_left; then { return true; }` at the place where it "
                        "should stop.");
  }
  // A number after the word is used in the advice: `repeat 5` speaks of 5 times. Without one, as
  // in `for i`, 3 serves as the example.
  if (lowered == "repeat" || lowered == "for" || lowered == "times") {
    const std::string count = !next.empty() && isDigit(next[0]) ? std::string(next) : "3";
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) + ": to make a call " + count +
                        " times, write it " + count +
                        " times; to go on until something "
                        "happens, let a state's body repeat (it does, until a `return` runs).");
  }
  // Neither word is in the table of other_words.h, so their advice is written out here.
  if (lowered == "forever" || lowered == "always") {
    return hintOver(context, at, word.size(),
                    "the body of a state already runs again and again, for ever, until a "
                    "`return` runs: leave out " +
                        backticked(word) +
                        " and its braces, and write the steps straight in the body.");
  }
  // `done` is in the table too, as a word for stopping. At a statement place it is taken for the
  // end of a block, because this test comes first.
  if (std::find(kBlockEnds.begin(), kBlockEnds.end(), lowered) != kBlockEnds.end()) {
    return editAt(context, at, word.size(), "}",
                  "a block ends with `}`, not with " + backticked(word) + ".");
  }
  // Here `word` is compared and not `lowered`, so `True` does not match. The edit inserts: `true;`
  // becomes `return true;`.
  if (word == "true" || word == "false") {
    return editAt(context, at, 0, "return ",
                  "a state gives its result with `return`: `return " + std::string(word) + ";`.");
  }
  // Unlike the lookup below, this does not ask whether the word is a known name.
  if (std::find(kVariableWords.begin(), kVariableWords.end(), lowered) != kVariableWords.end()) {
    return hintOver(context, at, word.size(), kNoVariables);
  }
  // A state may be named `wait` or `print`. When the program declares it, the table's advice would
  // be wrong, so the word is left to other rules.
  if (const std::optional<std::string> advice = otherWordAdvice(lowered);
      advice && !isKnownName(context, word)) {
    return hintOver(context, at, word.size(),
                    "there is no " + backticked(word) + " here: " + *advice);
  }
  return std::nullopt;
}

}  // namespace dodar::hinting
