// A table from state names to the positions of their first declarations.
//
// A large program declares hundreds of thousands of states and calls them
// millions of times, and a read from memory that is not in the cache costs
// as much as hashing a hundred names. So a lookup must cost one hash and,
// mostly, one such read: the slots sit in one array probed in order, each
// holding its key's hash, length and first eight bytes, so that short names
// are told apart without reading the key itself from the source text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

class NameTable {
 public:
  /// Room for `count` names without growing.
  void reserve(size_t count);

  /// Adds `name` at `pos` unless it is already present; an existing entry is
  /// kept as it is. True when the name was added.
  bool tryEmplace(std::string_view name, const SourcePos& pos);

  /// The position stored for `name`, or null.
  const SourcePos* find(std::string_view name) const;

  bool contains(std::string_view name) const { return find(name) != nullptr; }

  size_t size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;  // 0 marks an empty slot
    uint64_t head = 0;  // the name's first eight bytes, zeros after its end
    std::string_view name;
    SourcePos pos;
  };

  /// True when `count` names fit in `slotCount` slots.
  static bool fits(size_t count, size_t slotCount);
  static uint64_t hashOf(std::string_view name);
  static uint64_t headOf(std::string_view name);
  /// True when the slot holds `name`, whose hash and head are given.
  static bool holds(const Slot& slot, uint64_t hash, uint64_t head, std::string_view name);
  void growTo(size_t slotCount);

  std::vector<Slot> slots_;  // a power of two in size, never full
  size_t count_ = 0;
};

}  // namespace dodar
