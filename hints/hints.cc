// The table of the hints' rules and the choice of a report's hint. Each
// rule answers the kinds of report it names (see base/diagnostic_kinds.def),
// reads the report's arguments and looks at the source around its
// position; the first rule that recognises the mistake gives the hint. A
// syntax error's rules go by what the parser found and expected there and
// by the tokens of program text around the place, never by the wording of
// the report; the last rules answer every report, so that each has a hint.
// An edit a rule offers is kept only when the edited source no longer has
// the report (edit_check.h). The rules stand in rooms by the reports they read
// (rules.h).
#include "hints/hints.h"

#include "hints/edit_check.h"
#include "hints/hint_making.h"
#include "hints/rules.h"

namespace dodar {

const std::vector<HintRule>& hintRules() {
  using namespace hinting;
  const std::vector<DiagnosticKind> kSyntax = {Kind::UnexpectedText, Kind::UnexpectedEnd};
  static const std::vector<HintRule> rules = {
      {"keyword called",
       "a keyword called as a state",
       "call call;",
       {Kind::StateNotDeclared},
       keywordCalled},
      {"misspelt name",
       "a called name close to a builtin or a declared state",
       "call move_rihgt;",
       {Kind::StateNotDeclared},
       misspeltName},
      {"unknown name",
       "a called name that is neither a builtin nor a state",
       "call pick_up;",
       {Kind::StateNotDeclared},
       unknownName},
      {"main missing",
       "no state main, or main spelt otherwise",
       "state Main { ... }",
       {Kind::MainNotDeclared},
       mainMissing},
      {"other comment",
       "a comment begun with `#`, `--` or a lone `/`",
       "# turn back",
       {},
       otherComment},
      {"comment never closed",
       "a `/*` without its `*/`",
       "/* to do",
       {Kind::UnexpectedEnd},
       commentNeverClosed},
      {"other language",
       "`if`, `while`, `repeat`, `forever`, `end`, `def` or `function`, or "
       "`true;` alone",
       "if (x) { ... }", kSyntax, otherLanguageWord},
      {"call missing",
       "a builtin or a state named without `call`",
       "move_left;",
       {Kind::UnexpectedText},
       callMissing},
      {"comma for semicolon",
       "two calls joined by `,`",
       "call move_right, call move_left;",
       {Kind::UnexpectedText},
       commaForSemicolon},
      {"keyword slip",
       "a keyword in the wrong case or misspelt",
       "Return true; / cal move_left;",
       {Kind::UnexpectedText},
       keywordSlip},
      {"outside any state",
       "a `}` too many, or a statement outside every state",
       "state main { ... } }",
       {Kind::UnexpectedText},
       outsideAnyState},
      {"; after }",
       "a `;` after a closing brace",
       "state main { ... };",
       {Kind::UnexpectedText},
       semicolonAfterBrace},
      {";;", "two `;` in a row", "call move_left;;", {}, doubleSemicolon},
      {"condition after then",
       "`else if`, or a test after `then`",
       "then if_empty_left { ... }",
       {Kind::UnexpectedText},
       conditionAfterThen},
      {"state heading", "`()`, `:`, a space or no `{` after a state's name", "state main() {",
       kSyntax, stateHeading},
      {"quoted name", "a name in quotes", "call \"move_right\";", kSyntax, quotedName},
      {"digit first", "a name beginning with a digit", "state 2walk { ... }", kSyntax,
       nameWithDigitFirst},
      {"after the called name",
       "`()`, `-`, a second word or a number after a called name",
       "call move_left();",
       {Kind::UnexpectedText},
       afterCalledName},
      {"missing ;", "a call or return without its `;`", "call move_left\\n return true;", kSyntax,
       missingSemicolon},
      {"then without braces",
       "`then` or `else` without a braced block",
       "then return true;",
       {Kind::UnexpectedText},
       thenWithoutBraces},
      {"nested comment", "a block comment inside another", "/* a /* b */ c */", {}, nestedComment},
      {"missing }",
       "a block or state never closed",
       "state main { call move_left;",
       {Kind::UnexpectedEnd},
       missingBrace},
      {"state in a state",
       "a state declared inside another",
       "state a { state b { } }",
       {Kind::UnexpectedText},
       stateInsideState},
      {"return value", "a return without true or false", "return;", kSyntax, returnValue},
      {"else alone",
       "`else` without a `then` block before it",
       "call x; else { ... }",
       {Kind::UnexpectedText},
       elseAlone},
      {"no return",
       "a state that never returns",
       "state walk { call move_right; }",
       {Kind::NoReturn},
       noReturn},
      {"declared twice",
       "two states with one name",
       "state a { ... } state a { ... }",
       {Kind::StateDeclaredTwice},
       declaredTwice},
      {"builtin as a state",
       "a state named like a builtin",
       "state move_left { ... }",
       {Kind::StateNamedLikeBuiltin},
       builtinAsState},
      {"unusable name",
       "a state name the compiler keeps, or one outside ASCII",
       "state END { ... }",
       {Kind::StateNameReserved, Kind::StateNameOutsideAscii},
       unusableStateName},
      {"after then and else",
       "a statement after a `then … else` whose blocks both return",
       "then { return true; } else { return false; } call move_left;",
       {Kind::UnreachableStatement},
       afterBothBranchesReturn},
      {"unreachable",
       "a statement after a return",
       "return true; call move_left;",
       {Kind::UnreachableStatement},
       unreachableStatement},
      {"no call result",
       "`then` with no call before it",
       "state main { then { ... } }",
       {Kind::NoCallResult},
       noCallResult},
      {"what may stand", "any other syntax error: what the parser can read at the place",
       "state main { % }", kSyntax, whatMayStand},
      {"read the report", "any other report", "", {}, readTheReport},
  };
  return rules;
}

std::optional<Hint> hintFor(const HintContext& context) {
  using hinting::EditCheck;
  if (context.source.text().size() > kLargestHintedSource) return std::nullopt;
  for (const HintRule& rule : hintRules()) {
    if (!rule.answers(context.error.kind())) continue;
    std::optional<Hint> hint = rule.find(context);
    if (!hint) continue;
    if (hint->replacement) {
      const EditCheck check = hinting::editMends(context, *hint);
      // "Did you mean X?" where X would be a mistake too says nothing true.
      if (check == EditCheck::kFails && hint->onlyItsEdit) continue;
      if (check != EditCheck::kMends) hint->replacement.reset();
    }
    hint->rule = rule.name;
    return hint;
  }
  return std::nullopt;
}

}  // namespace dodar
