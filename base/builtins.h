// The builtin robot operations, as their table (base/operations.def) gives
// them. A called name that is one of them needs no state declaration; the C
// generator gives such calls the builtin prefix and the simulator runtime
// defines one macro per name from the same table, so all stages share it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace dodar {

/// What the table says of an operation, besides the runtime's C.
struct BuiltinOperation {
  std::string_view name;
  /// What it does, in one sentence.
  std::string_view does;
  /// Its result, without a final ".".
  std::string_view result;
  /// What the playground's palette says of it, for a beginner.
  std::string_view words;
};

/// The builtin operations, in their fixed order.
inline constexpr std::array builtinOperations = {
#define OPERATION(name, does, result, words, work, shown) \
  BuiltinOperation{#name, does, result, words},
#include "base/operations.def"
#undef OPERATION
};

/// Their names, in the same order.
inline constexpr std::array builtinNames = [] {
  std::array<std::string_view, builtinOperations.size()> names{};
  for (size_t index = 0; index < names.size(); ++index)
    names[index] = builtinOperations[index].name;
  return names;
}();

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
static_assert(everyBuiltinHasASlotOfItsOwn(),
              "two builtins of the table share a slot: choose another slotOf or kSlots");

}  // namespace builtin_lookup

/// The index in `builtinNames` of `name` (case included), or -1 when it is
/// none of them.
constexpr int builtinIndex(std::string_view name) {
  // Every call of a large program passes here.
  if (name.size() < 4) return -1;
  const unsigned char entry =
      builtin_lookup::kTable[builtin_lookup::slotOf(name.size(),
                                                    static_cast<unsigned char>(name[3]))];
  return entry != 0 && builtinNames[entry - 1] == name ? entry - 1 : -1;
}

/// True when `name` is exactly (case included) one of `builtinNames`.
constexpr bool isBuiltinName(std::string_view name) { return builtinIndex(name) >= 0; }

/// What an editor shows of the operation: what it does, and its result.
inline std::string builtinDescription(const BuiltinOperation& operation) {
  return std::string(operation.does) + "\n\nResult: " + std::string(operation.result) + ".";
}

}  // namespace dodar
