// Words that beginners bring from other languages and from block languages
// (`print`, `break`, `wait`, `import`, `not`, ...), each with what ZEVAREV
// does instead, in the words of a hint. One table, read by the rules of the
// syntax errors and by the rule of names that are neither builtins nor
// states.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dodar {

/// What `word` (in small letters) does elsewhere and what to write here
/// instead, as a sentence of a hint; nothing for a word the table does not
/// know. With `called`, only the advice that fits a called name
/// (`call wait;`), which may be a state not declared yet.
std::optional<std::string> otherWordAdvice(std::string_view word, bool called = false);

/// The advice for a variable: there are none, and what the robot keeps.
extern const std::string kNoVariables;

/// The advice for a number where a statement or a name must stand.
std::string noNumbers(std::string_view number);

}  // namespace dodar
