// The rules of the table of hints (`hintRules()` in hints.cc), each in the
// room of the reports it reads. A rule looks at one report and the source
// around its place, and gives a hint when it recognises the mistake.
#pragma once

#include <optional>

#include "hints/hints.h"

namespace dodar::hinting {

// The checker's reports on names and on the flow of a state
// (check_hints.cc).
std::optional<Hint> keywordCalled(const HintContext& context);
std::optional<Hint> misspeltName(const HintContext& context);
std::optional<Hint> unknownName(const HintContext& context);
std::optional<Hint> mainMissing(const HintContext& context);
std::optional<Hint> noReturn(const HintContext& context);
std::optional<Hint> declaredTwice(const HintContext& context);
std::optional<Hint> builtinAsState(const HintContext& context);
std::optional<Hint> unusableStateName(const HintContext& context);
std::optional<Hint> afterBothBranchesReturn(const HintContext& context);
std::optional<Hint> unreachableStatement(const HintContext& context);
std::optional<Hint> noCallResult(const HintContext& context);

// Habits of other languages (other_language_hints.cc).
std::optional<Hint> otherComment(const HintContext& context);
std::optional<Hint> otherLanguageWord(const HintContext& context);

// Slips in a statement: calls, returns and their `;` (statement_hints.cc).
std::optional<Hint> callMissing(const HintContext& context);
std::optional<Hint> commaForSemicolon(const HintContext& context);
std::optional<Hint> keywordSlip(const HintContext& context);
std::optional<Hint> semicolonAfterBrace(const HintContext& context);
std::optional<Hint> doubleSemicolon(const HintContext& context);
std::optional<Hint> quotedName(const HintContext& context);
std::optional<Hint> nameWithDigitFirst(const HintContext& context);
std::optional<Hint> afterCalledName(const HintContext& context);
std::optional<Hint> missingSemicolon(const HintContext& context);
std::optional<Hint> returnValue(const HintContext& context);

// Slips in the shape of a program: states, blocks, braces and comments
// (structure_hints.cc).
std::optional<Hint> commentNeverClosed(const HintContext& context);
std::optional<Hint> outsideAnyState(const HintContext& context);
std::optional<Hint> conditionAfterThen(const HintContext& context);
std::optional<Hint> stateHeading(const HintContext& context);
std::optional<Hint> thenWithoutBraces(const HintContext& context);
std::optional<Hint> nestedComment(const HintContext& context);
std::optional<Hint> missingBrace(const HintContext& context);
std::optional<Hint> stateInsideState(const HintContext& context);
std::optional<Hint> elseAlone(const HintContext& context);

// The last rules, which answer every report (fallback_hints.cc).
std::optional<Hint> whatMayStand(const HintContext& context);
std::optional<Hint> readTheReport(const HintContext& context);

}  // namespace dodar::hinting
