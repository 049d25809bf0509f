// The builtin robot operations. A called name that is one of them needs no
// state declaration; the C generator gives such calls the builtin prefix and
// the simulator runtime defines one macro per name, so all stages share this
// one list.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace dodar {

/// The 13 builtin operations, in their fixed order.
inline constexpr std::array<std::string_view, 13> builtinNames = {
    "move_left",      "move_right",    "pick_up_left",   "pick_up_right", "put_down_left",
    "put_down_right", "if_empty_left", "if_empty_right", "if_tilt_left",  "if_tilt_right",
    "remember",       "recall",        "trace",
};

namespace builtin_lookup {

// Every builtin name has at least four characters, and no two of them agree
// in both their length and their fourth character; a hash of those two picks
// the one builtin a name can be, so that a name is compared at most once.
constexpr size_t kSlots = 32;

constexpr size_t slotOf(size_t length, unsigned char fourth) {
  return (length * 5 + fourth) % kSlots;
}

/// Each slot's builtin index plus one, or 0 for none.
constexpr std::array<unsigned char, kSlots> kTable = [] {
  std::array<unsigned char, kSlots> table{};
  for (size_t index = 0; index < builtinNames.size(); ++index) {
    const std::string_view name = builtinNames[index];
    table[slotOf(name.size(), static_cast<unsigned char>(name[3]))] =
        static_cast<unsigned char>(index + 1);
  }
  return table;
}();

constexpr bool everyBuiltinHasASlotOfItsOwn() {
  size_t filled = 0;
  for (unsigned char entry : kTable) filled += entry != 0;
  return filled == builtinNames.size();
}
static_assert(everyBuiltinHasASlotOfItsOwn());

}  // namespace builtin_lookup

/// The index in `builtinNames` of `name` (case included), or -1 when it is
/// none of them.
constexpr int builtinIndex(std::string_view name) {
  // Every call of a large program passes here.
  if (name.size() < 4) return -1;
  const unsigned char entry = builtin_lookup::kTable[builtin_lookup::slotOf(
      name.size(), static_cast<unsigned char>(name[3]))];
  return entry != 0 && builtinNames[entry - 1] == name ? entry - 1 : -1;
}

/// True when `name` is exactly (case included) one of `builtinNames`.
constexpr bool isBuiltinName(std::string_view name) { return builtinIndex(name) >= 0; }

}  // namespace dodar
