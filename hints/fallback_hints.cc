// The last rules of the table, for a report that no other rule knows: a
// syntax error's hint says in words what the parser could have read at the
// place, and any other report's hint sends its reader to the report.
#include <string>
#include <string_view>
#include <vector>

#include "hints/hint_making.h"
#include "hints/hint_source.h"
#include "hints/rules.h"

namespace dodar::hinting {

namespace {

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
    if (where == "in call statement")
      return "the name of a builtin or a state, such as `move_right`" + rule;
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

}  // namespace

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

}  // namespace dodar::hinting
