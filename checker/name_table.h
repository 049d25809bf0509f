// A table from state names to the positions of their first declarations.
//
// A large program declares hundreds of thousands of states and calls them
// millions of times, and a read from memory that is not in the cache costs
// as much as hashing a hundred names. So a lookup must cost one hash and,
// mostly, one such read: the slots sit in one array probed in order, each
// holding part of its key's hash, its length and first eight bytes, so that
// short names are told apart without reading the key itself from the source
// text. A slot takes 32 bytes, two to a cache line: a source of nothing but
// one-line states has a name for every 25 bytes or so.
//
// The hash is seeded afresh for every table, so that no list of names chosen
// beforehand can make them collide: with a fixed hash, names found to fall
// into one run of slots would make each insertion read the whole run, and a
// source of them would take minutes. Nothing that dodar prints depends on
// the seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

class NameTable {
 public:
  /// A table with a seed of its own, from the system's random source.
  NameTable();
  /// A table with the given seed, for tests that need to know it.
  explicit NameTable(uint64_t seed) : seed_(seed) {}

  /// Room for `count` names without growing.
  void reserve(size_t count);

  /// Adds `name` at `pos` unless it is already present; an existing entry is
  /// kept as it is. True when the name was added. The positions of one table
  /// are all of one source.
  bool tryEmplace(std::string_view name, const SourcePos& pos);

  /// The position stored for `name`, or nothing.
  std::optional<SourcePos> find(std::string_view name) const;

  bool contains(std::string_view name) const { return findSlot(name) != nullptr; }

  size_t size() const { return count_; }

  /// The hash of `name` in a table with `seed`.
  static uint64_t hashOf(std::string_view name, uint64_t seed);
  /// A seed that differs from run to run.
  static uint64_t freshSeed();

 private:
  struct Slot {
    uint32_t tag = 0;  // the hash's high half, never 0 but in an empty slot
    uint32_t length = 0;
    uint64_t head = 0;  // the name's first eight bytes, zeros after its end
    const char* name = nullptr;
    int32_t line = 0;
    int32_t column = 0;
  };
  static_assert(sizeof(Slot) == 32);

  /// True when `count` names fit in `slotCount` slots.
  static bool fits(size_t count, size_t slotCount);
  uint64_t hashOf(std::string_view name) const { return hashOf(name, seed_); }
  static uint32_t tagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1; }
  static uint64_t headOf(std::string_view name);
  /// True when the slot holds `name`, whose tag and head are given.
  static bool holds(const Slot& slot, uint32_t tag, uint64_t head, std::string_view name);
  /// The slot that holds `name`, whose hash is given, or else the empty
  /// slot where it would go.
  size_t slotFor(std::string_view name, uint64_t hash) const;
  const Slot* findSlot(std::string_view name) const;
  void growTo(size_t slotCount);

  std::vector<Slot> slots_;  // a power of two in size, never full
  size_t count_ = 0;
  SourcePos origin_;  // the source of the positions
  uint64_t seed_;
};

}  // namespace dodar
