// What a report says, and the making of a hint at a place of the source
// (see hint_making.h).
#include "hints/hint_making.h"

#include <algorithm>
#include <tuple>

#include "frontend/char_class.h"
#include "hints/hint_source.h"

namespace dodar::hinting {

bool isSyntaxError(const ParseError& error) {
  return kindInfo(error.kind()).stage == DiagnosticStage::Syntax;
}

// Only the first of the found messages counts, and only when it is quoted; a checker's report, or
// a syntax error that found nothing or an unquoted item, gives nullopt.
std::optional<std::string> unexpectedWord(const ParseError& error) {
  if (!isSyntaxError(error)) return std::nullopt;
  const std::vector<Message>& found = error.syntax().found;
  if (found.empty() || !found.front().quoted) return std::nullopt;
  return found.front().text;
}

const std::vector<std::string>& expectedItems(const ParseError& error) {
  return error.syntax().expected;
}

bool expects(const ParseError& error, std::string_view item) {
  const std::vector<std::string>& items = expectedItems(error);
  return std::find(items.begin(), items.end(), item) != items.end();
}

// Two or more notes name no single place, so they give the same empty view as none. The view
// points into the report and is valid only as long as that lives.
std::string_view contextOf(const ParseError& error) {
  const std::vector<std::string>& notes = error.syntax().notes;
  return notes.size() == 1 ? std::string_view(notes.front()) : std::string_view();
}

std::string_view nameOf(const ParseError& error) {
  return error.texts().empty() ? std::string_view() : std::string_view(error.texts().front());
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string backticked(std::string_view word) {
  std::string text(1, '`');
  text += word;
  text += '`';
  return text;
}

size_t placeOf(const HintContext& context) {
  return sourceOffset(context.source, context.error.position().line(),
                      context.error.position().column());
}

Hint hintAt(const HintContext& context, std::string text) {
  return Hint{std::move(text), context.error.position().line(), context.error.position().column(),
              1, std::nullopt};
}

Hint hintAtNameAfter(const HintContext& context, int line, int column, std::string_view name,
                     std::string text) {
  // The search runs on the blanked text, so a mention of the name in a comment is passed over.
  // Blanking keeps the length, so an offset found there holds in the source too.
  const Scanned& scanned = context.source.facts().scanned;
  const size_t from = sourceOffset(context.source, line, column);
  size_t found = scanned.text.find(name, from);
  // A match counts only as a whole word: for `walk`, the start of `walk2` and the end of
  // `sleepwalk` are skipped, and the search goes on one byte later.
  while (found != std::string::npos && ((found > 0 && isNameChar(scanned.text[found - 1])) ||
                                        (found + name.size() < scanned.text.size() &&
                                         isNameChar(scanned.text[found + name.size()])))) {
    found = scanned.text.find(name, found + 1);
  }
  // Stays as it is, one column wide at the given position, when the name does not occur from there
  // on.
  Hint hint{std::move(text), line, column, 1, std::nullopt};
  if (found != std::string::npos) {
    std::tie(hint.line, hint.column) = positionOf(context.source, found);
    hint.width = static_cast<int>(name.size());
  }
  return hint;
}

Hint hintAtName(const HintContext& context, std::string_view name, std::string text) {
  return hintAtNameAfter(context, context.error.position().line(),
                         context.error.position().column(), name, std::move(text));
}

Hint editAt(const HintContext& context, size_t offset, size_t width, std::string replacement,
            std::string text) {
  const auto [line, column] = positionOf(context.source, offset);
  Hint hint{std::move(text), line, column, static_cast<int>(width), std::move(replacement)};
  // When blanking changed a byte of the range, the range touches a comment: the hint keeps its
  // text and place but loses the edit. A width of 0, an insertion, compares equal and keeps its
  // replacement. `offset` must not exceed the source's size, or `substr` throws.
  if (context.source.text().substr(offset, width) !=
      std::string_view(context.source.facts().scanned.text).substr(offset, width)) {
    hint.replacement.reset();
    hint.width = static_cast<int>(std::max<size_t>(width, 1));
  }
  return hint;
}

Hint hintOver(const HintContext& context, size_t offset, size_t width, std::string text) {
  const auto [line, column] = positionOf(context.source, offset);
  return Hint{std::move(text), line, column, static_cast<int>(std::max<size_t>(width, 1)),
              std::nullopt};
}

}  // namespace dodar::hinting
