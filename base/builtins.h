// The builtin robot operations. A called name that is one of them needs no
// state declaration; the C generator gives such calls the builtin prefix and
// the simulator runtime defines one macro per name, so all stages share this
// one list.
#pragma once

#include <array>
#include <string_view>

namespace dodar {

/// The 13 builtin operations, in their fixed order.
inline constexpr std::array<std::string_view, 13> builtinNames = {
    "move_left",      "move_right",    "pick_up_left",   "pick_up_right", "put_down_left",
    "put_down_right", "if_empty_left", "if_empty_right", "if_tilt_left",  "if_tilt_right",
    "remember",       "recall",        "trace",
};

/// True when `name` is exactly (case included) one of `builtinNames`.
constexpr bool isBuiltinName(std::string_view name) {
  // Compared character by character: every call of a large program passes
  // here, and the names are too short for a library comparison to pay.
  for (std::string_view builtin : builtinNames) {
    if (builtin.size() != name.size() || builtin[0] != name[0]) continue;
    size_t at = 1;
    while (at < name.size() && builtin[at] == name[at]) ++at;
    if (at == name.size()) return true;
  }
  return false;
}

}  // namespace dodar
