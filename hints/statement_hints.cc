// The hints to slips in a statement: a builtin or a state named without
// `call`, a keyword misspelt, what follows a called name where its `;` must
// be (brackets, a second word, a number, a `-`), a name in quotes or
// beginning with a digit, a `;` missing, doubled or after a `}`, a `,` for
// a `;`, and a return without its truth value.
#include <algorithm>
#include <string>

#include "base/builtins.h"
#include "frontend/char_class.h"
#include "hints/hint_making.h"
#include "hints/hint_source.h"
#include "hints/near_names.h"
#include "hints/other_words.h"
#include "hints/rules.h"

namespace dodar::hinting {

// A builtin or state name where a statement was expected. The name must match a builtin or a state
// this program declares, so an unknown word gets no hint here. Three shapes are told apart by the
// token after the name: `()` is replaced along with the name, a `{` after an `if_` name gains a
// `then`, and anything else gets `call ` put in front.
std::optional<Hint> callMissing(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || !expects(context.error, "statement")) return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  bool known = std::find(builtinNames.begin(), builtinNames.end(), *word) != builtinNames.end();
  // States count wherever declaredStates finds them in the program, so the match does not depend
  // on the builtin list alone.
  for (const auto& [state, at] : declaredStates(context, scanned)) known = known || state == *word;
  if (!known) return std::nullopt;
  const std::string& text = scanned.text;
  const size_t at = placeOf(context);
  const size_t after = nextTokenFrom(text, at + word->size());
  const std::string_view next = tokenAt(text, after);
  // This is the place of the token after a one-character `next`. It has a meaning just for the `(`
  // case below, where it should be the `)`.
  const size_t closing = nextTokenFrom(text, after + 1);
  // The whole `()` must stand on the line of the name, as the edit replaces one stretch of a line.
  // With no line break after `at`, find gives npos, the largest size_t, so a last line passes too.
  // For `move_right();` at offset 0, `closing` is 11 and the edit covers 12 characters, leaving
  // the `;` in place.
  if (next == "(" && tokenAt(text, closing) == ")" && text.find('\n', at) > closing) {
    // `move_right();`, as a function is called elsewhere.
    return editAt(context, at, closing + 1 - at, "call " + *word,
                  "a builtin or a state runs through a call statement, without brackets: `call " +
                      *word + ";`.");
  }
  // Just the name is replaced and the `{` stays where it is, even on a later line: `if_empty_left
  // {` becomes `call if_empty_left; then {`.
  if (next == "{" && word->starts_with("if_")) {
    // A test with its block straight after it: the block is a `then`.
    return editAt(context, at, word->size(), "call " + *word + "; then",
                  "a test runs through a call, and the block it decides is a `then`: `call " +
                      *word + "; then { … }`.");
  }
  Hint hint =
      hintAt(context, "a builtin or a state runs through a call statement: `call " + *word + ";`.");
  // Width 0 turns the replacement into an insertion: `call ` goes in front of the name and none of
  // the program's text is lost.
  hint.width = 0;
  hint.replacement = "call ";
  return hint;
}

/// A `,` where a statement ends: two calls joined as in a list.
std::optional<Hint> commaForSemicolon(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != "," || !expects(context.error, ";")) return std::nullopt;
  return editAt(context, placeOf(context), 1, ";",
                "each call is a statement of its own and ends with `;`, as in `call move_right; "
                "call move_left;`: a `,` joins nothing here.");
}

// Compares the unexpected word with each entry of kWords and proposes the first that fits, by
// letter case or by edit distance. The order of kWords therefore decides between two keywords that
// are equally near.
std::optional<Hint> keywordSlip(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || word->empty() || !isNameChar((*word)[0])) return std::nullopt;
  // A keyword spelt correctly is in the wrong place, not misspelt. This loop has to finish before
  // the next one starts, or such a word could be taken for a slip of another keyword that comes
  // earlier in the list.
  for (const std::string_view keyword : kWords) {
    if (*word == keyword) return std::nullopt;
  }
  for (const std::string_view keyword : kWords) {
    Hint hint = hintAt(context, "");
    hint.width = static_cast<int>(word->size());
    hint.replacement = std::string(keyword);
    hint.onlyItsEdit = true;
    // Case is tested before distance, so that a word differing in capitals, such as `Call`, gets
    // the advice on small letters and not the vaguer question.
    if (sameIgnoringCase(*word, keyword)) {
      hint.text = "keywords are written in small letters: " + backticked(keyword) + ".";
      return hint;
    }
    // The slack is taken from the keyword under test, not from the word written, so the tolerance
    // can differ from one pass of the loop to the next.
    if (distance(*word, keyword, slack(keyword)) <= slack(keyword)) {
      hint.text = "did you mean the keyword " + backticked(keyword) + "?";
      return hint;
    }
  }
  return std::nullopt;
}

// A `;` the parser did not expect, straight after a `}`. The edit deletes it.
std::optional<Hint> semicolonAfterBrace(const HintContext& context) {
  const std::optional<std::string> word = unexpectedWord(context.error);
  if (!word || *word != ";") return std::nullopt;
  const Scanned& scanned = context.source.facts().scanned;
  const size_t at = sourceOffset(context.source, context.error.position().line(),
                                 context.error.position().column());
  // The character before is looked up in the scanned text, so a `}` on an earlier line counts as
  // well as one right beside the `;`.
  if (previousSignificant(scanned.text, at).first != '}') return std::nullopt;
  Hint hint = hintAt(context,
                     "`;` never follows `}`: a state and a block end with the `}` alone. "
                     "Remove this `;`.");
  // An empty replacement is an edit that deletes, which differs from a replacement left unset,
  // where the hint is advice without an edit.
  hint.replacement = "";
  return hint;
}

/// Two `;` in a row.
std::optional<Hint> doubleSemicolon(const HintContext& context) {
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // The test rests on the text alone, whatever the parser expected at that point. The first `;`
  // stays, since it ends the statement.
  if (tokenAt(text, at) != ";" || previousSignificant(text, at).first != ';') return std::nullopt;
  return editAt(context, at, 1, "", "one `;` ends a statement: remove this second one.");
}

/// A name in quotes, as a text is written elsewhere: `call "move_right";`.
std::optional<Hint> quotedName(const HintContext& context) {
  if (!expects(context.error, "name")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // Past the end of the text the quote becomes 0, which fails the next test and ends the hint
  // without reading out of range.
  const char quote = at < text.size() ? text[at] : 0;
  if (quote != '"' && quote != '\'') return std::nullopt;
  const std::string_view word = tokenAt(text, at + 1);
  // An edit needs one whole name closed by the same quote right after it. The size check comes
  // first, so that the index behind the word is valid. `"move right"` fails because a blank
  // follows `move`, and gets advice on the opening quote without an edit.
  if (word.empty() || !isNameChar(word[0]) || at + 1 + word.size() >= text.size() ||
      text[at + 1 + word.size()] != quote) {
    return hintOver(context, at, 1,
                    "a name is written without quotes: there are no texts in a "
                    "program. `call move_right;`");
  }
  // The 2 covers both quotes: `"move_right"` is 10 + 2 = 12 characters, replaced by the bare name.
  return editAt(context, at, word.size() + 2, std::string(word),
                "a name is written without quotes: `call " + std::string(word) + ";`.");
}

/// A name that begins with a digit.
std::optional<Hint> nameWithDigitFirst(const HintContext& context) {
  if (!expects(context.error, "name")) return std::nullopt;
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  const std::string_view word = tokenAt(text, at);
  if (word.empty() || !isDigit(word[0])) return std::nullopt;
  // Splits the token into its leading digits and the rest, from which the proposed name is built
  // below.
  size_t digits = 0;
  while (digits < word.size() && isDigit(word[digits])) ++digits;
  // Digits alone after `call` are more likely a count than a name, so this case must leave before
  // a new name is made up for them.
  if (digits == word.size() && contextOf(context.error) == "in call statement") {
    return hintOver(context, at, word.size(),
                    "`call` is followed by the name of a builtin or a state, such as `call "
                    "move_right;`, never a number. " +
                        capitalised(noNumbers(word)));
  }
  const std::string_view rest = word.substr(digits);
  // The digits move to the end when something usable follows them, otherwise a prefix is added:
  // `2nd` becomes `nd_2`, and `12` becomes `step_12`.
  const std::string better = rest.empty() || !isNameChar(rest[0]) || isDigit(rest[0])
                                 ? "step_" + std::string(word)
                                 : std::string(rest) + "_" + std::string(word.substr(0, digits));
  const std::string advice = "a name begins with a letter or `_`, never with a digit: " +
                             backticked(better) + ", say, in place of " + backticked(word) + ".";
  // A declaration introduces the name, so it can be rewritten on the spot. In a call the new name
  // might belong to no state, so there the hint stays advice.
  if (contextOf(context.error) == "in declaration")
    return editAt(context, at, word.size(), better, advice);
  return hintOver(context, at, word.size(), advice);
}

/// What follows the called name where the `;` must be, on the same line:
/// `()`, a `-`, a second word, a number.
std::optional<Hint> afterCalledName(const HintContext& context) {
  // The cases below run from the most specific to the most general, and later ones rely on earlier
  // ones having returned. Moving one can change which advice a program gets.
  if (!expects(context.error, ";") || contextOf(context.error) != "in call statement" ||
      atEndOfInput(context.error)) {
    return std::nullopt;
  }
  const std::string& text = context.source.facts().scanned.text;
  const size_t at = placeOf(context);
  // This is the offset where the token before the error starts, which is the called name when it
  // begins with a name character.
  const size_t name = tokenBefore(text, at);
  if (name == std::string::npos || !isNameChar(text[name])) return std::nullopt;
  const std::string_view called = tokenAt(text, name);
  const size_t nameEnd = name + called.size();
  if (text.find('\n', nameEnd) < at) return std::nullopt;  // the `;` missing at a line's end
  const std::string_view token = tokenAt(text, at);
  const std::string callOf = "`call " + std::string(called) + ";`";
  const size_t afterAt = nextTokenFrom(text, at + token.size());
  // True when a line break or the end of the text comes before the next token, so that the token
  // at `at` is the last one on its line.
  const bool lineEnds = text.find('\n', at) < afterAt || afterAt >= text.size();
  std::string calledLower;
  for (const char c : called) calledLower += lower(c);
  // At a line's end these signs stand for the `;` and are swapped for it. With more text on the
  // line, a `.` goes on to the tests for joined names below.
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
  // The called word itself may come from another language. Its advice is used for `not`, `and` and
  // `or`, or when a `(` follows as in a function call; otherwise the later cases, which look at
  // the token too, decide.
  if (!isKnownName(context, called)) {
    if (const std::optional<std::string> advice = otherWordAdvice(calledLower)) {
      if (calledLower == "not" || calledLower == "and" || calledLower == "or" || token == "(") {
        return hintOver(context, name, called.size(),
                        "there is no " + backticked(called) + " here: " + *advice);
      }
    }
  }
  // Here the name is good and the token after it is the foreign word, as in `call if_empty_left
  // and if_empty_right;`.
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
    // Empty brackets closed on the same line can be deleted whole. Brackets that hold something,
    // or close on a later line, are pointed at without an edit.
    if (tokenAt(text, close) == ")" && text.find('\n', at) > close) {
      return editAt(context, at, close + 1 - at, "", advice);
    }
    return hintOver(context, at, 1, advice);
  }
  if (token.empty() || !isNameChar(token[0])) {
    if (token != "-" && token != ".") return std::nullopt;
    // No blanks are skipped here: the word must touch the sign, so `move - right` gets no hint
    // from this branch.
    const size_t wordAt = at + 1;
    const std::string_view word = tokenAt(text, wordAt);
    if (word.empty() || !isNameChar(word[0])) return std::nullopt;
    // The edit removes everything from the called word up to the known name. In `call
    // robot.move_right;` that is the 6 characters of `robot.`.
    if (token == "." && isKnownName(context, word)) {
      // `robot.move_right`: an operation called as a method of something.
      return editAt(context, name, wordAt - name, "",
                    "a builtin or a state is called by its name alone, with nothing and no `.` "
                    "before it: `call " +
                        std::string(word) + ";`.");
    }
    const std::string joinedName = std::string(called) + "_" + std::string(word);
    const std::string advice =
        "a name holds letters, digits and `_`, but no " + backticked(token) + ": " +
        backticked(std::string(called) + std::string(token) + std::string(word)) + " is read as " +
        backticked(called) + " and then " + backticked(token) + ".";
    // The sign is replaced just when the joined name exists: `move-right` turns into `move_right`
    // by changing one character. Otherwise the hint gives the rule without an edit.
    if (isKnownName(context, joinedName)) {
      return editAt(context, at, 1, "_",
                    advice + " Join the words with `_`: `" + joinedName + "`.");
    }
    return hintOver(context, at, 1,
                    advice + " Names join words with `_`, as in `move_right`, and `" + joinedName +
                        "` is neither a builtin nor a state of this program either.");
  }
  if (isKeyword(called) && !isKeyword(token)) {
    // `call call move_right;`: the keyword twice.
    return editAt(context, name, at - name, "",
                  backticked(called) +
                      " is a keyword, not a name: write `call` once, then the "
                      "name: `call " +
                      std::string(token) + ";`.");
  }
  if (isKeyword(token)) return std::nullopt;  // a new statement: the `;` is missing
  // The name is unknown as well, so removing the number would not make the call valid. The hint
  // marks the name and speaks of both slips.
  if (isDigit(token[0]) && !isKnownName(context, called)) {
    return hintOver(
        context, name, called.size(),
        "a call takes no number, and " + backticked(called) + " is neither a builtin nor a state" +
            (otherWordAdvice(calledLower, true) ? ": " + *otherWordAdvice(calledLower, true)
                                                : ".") +
            " " + capitalised(noNumbers(token)));
  }
  if (isDigit(token[0])) {
    // The edit starts at the end of the name, so the gap goes with the number: in `call move_right
    // 3;` it deletes 2 characters and leaves the `;`.
    return editAt(context, nameEnd, at + token.size() - nameEnd, "",
                  "a call takes no number: " + callOf + " does it once. To do it " +
                      std::string(token) + " times, write the call " + std::string(token) +
                      " times.");
  }
  // Two known names are two calls. This is tested before the joined spellings, so it wins even if
  // joining them would also give a known name.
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
  // Names split by a blank are tried in one piece first, then with a `_` between. Both edits
  // replace just the gap, which lies on one line because a break before `at` has already returned.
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

// Places the hint right behind the last significant character before the error, not at the error
// itself, because the parser notices the gap at the next token, often a line later.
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
  if (line == context.error.position().line() && !next.empty() && next != "}" && !isKeyword(next)) {
    return std::nullopt;
  }
  // A name broken over two lines: `call move_ri` and `ght;` on the next.
  if (line < context.error.position().line() && !next.empty() && isNameChar(next[0]) &&
      where != std::string::npos && isNameChar(previous)) {
    // The two halves are joined without a sign between them: `move_ri` and `ght` give
    // `move_right`. It must be a known name, and the second half no keyword, since a keyword there
    // starts a new statement.
    const std::string_view before = wordBefore(scanned.text, where + 1);
    const std::string whole = std::string(before) + std::string(next);
    if (!isKeyword(next) && isKnownName(context, whole)) {
      return hintAt(context, backticked(before) + " and " + backticked(next) +
                                 " are one name broken over two lines: write " + backticked(whole) +
                                 " in one piece.");
    }
  }
  // Width 0 inserts the `;` at the computed place and replaces nothing.
  Hint hint{"", line, column, 0, std::string(";")};
  hint.text = line < context.error.position().line()
                  ? "a `;` is missing at the end of line " + std::to_string(line) +
                        ": every call and every return ends with `;`, and the error shows only "
                        "where the next word starts."
                  : "every call and every return ends with `;`.";
  return hint;
}

// Answers when a truth value was expected, then picks the advice by the token that stands there.
// The last return catches whatever no case above it names.
std::optional<Hint> returnValue(const HintContext& context) {
  const std::vector<std::string>& items = expectedItems(context.error);
  // The expected items are searched for the word inside them, so an item with other text around
  // `boolean` matches too.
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
    return hintOver(context, at, 1,
                    "`return` takes no brackets: `return true;` or `return false;`.");
  }
  if (token == ";") {
    // Inserted in front of the `;` with width 0: `return;` becomes `return true;`.
    return editAt(context, at, 0, " true",
                  "every return gives the state's result, `true` or `false`: `return true;` "
                  "(a state's caller may test it with `then`).");
  }
  if (!token.empty() && isDigit(token[0])) {
    return hintOver(context, at, token.size(),
                    "a state's result is `true` or `false`, not a number: `return true;` or "
                    "`return false;`.");
  }
  // Known names are tested before the list of foreign words, so a state called `ok` is treated as
  // a call and not as a truth value.
  if (!token.empty() && isNameChar(token[0]) && isKnownName(context, token)) {
    return hintOver(context, at, token.size(),
                    "`return` gives `true` or `false`, not a call's result: to pass on the answer "
                    "of a test, `call " +
                        std::string(token) + "; then { return true; } else { return false; }`.");
  }
  // The comparison uses small letters, while the message shows the word as written: `Yes` and `ok`
  // lead to `return true;`, the others to `return false;`.
  if (lowered == "none" || lowered == "null" || lowered == "nil" || lowered == "no" ||
      lowered == "yes" || lowered == "ok") {
    return hintOver(context, at, token.size(),
                    "a state's result is `true` or `false`, never " + backticked(token) +
                        ": `return " + (lowered == "yes" || lowered == "ok" ? "true" : "false") +
                        ";`.");
  }
  return hintAt(context, "a state returns `true` or `false`: `return true;`.");
}

}  // namespace dodar::hinting
