// The names that a state cannot bear because the generated C could not take
// them: a builtin operation's name (its calls are the builtin's, and the
// simulator runtime already defines that name), a name that the runtime
// keeps for its own macros, and a name with a byte outside ASCII, which C
// identifiers cannot hold.
#pragma once

#include <optional>
#include <string_view>

namespace dodar {

/// Why the generated C could not take a state's name.
enum class UnusableName { BuiltinName, RuntimeName, OutsideAscii };

/// The fault of a state declared as `name`, when the generated C could not
/// take that name; nothing when it can.
std::optional<UnusableName> unusableStateName(std::string_view name);

}  // namespace dodar
