// A table from state names to the positions of their first declarations.
//
// A large program declares hundreds of thousands of states and calls them
// millions of times, so a lookup must cost one hash and, mostly, one cache
// line: the slots sit in one array probed in order, each holding its key's
// hash, the key and the value together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/source_pos.h"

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
    std::string_view name;
    SourcePos pos;
  };

  static uint64_t hashOf(std::string_view name);
  void growTo(size_t slotCount);

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  size_t count_ = 0;
};

}  // namespace dodar
