// Open addressing with linear probing over a power-of-two array.
#include "checker/name_table.h"

#include <bit>
#include <cstring>

namespace dodar {

namespace {

/// Names are short: a loop the compiler inlines beats a library call.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size(); ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

}  // namespace

uint64_t NameTable::hashOf(std::string_view name) {
  // Eight bytes at a time, each word mixed in by a multiplication; the top
  // bits of the product spread over the whole word at the end.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size() * kMultiplier;
  size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (at < name.size()) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  hash *= kMultiplier;
  hash ^= hash >> 32;
  return hash == 0 ? 1 : hash;
}

void NameTable::reserve(size_t count) {
  if (count * 2 > slots_.size()) growTo(std::bit_ceil(count * 2));
}

void NameTable::growTo(size_t slotCount) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slotCount, Slot{});
  const size_t mask = slotCount - 1;
  for (const Slot& slot : old) {
    if (slot.hash == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].hash != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool NameTable::tryEmplace(std::string_view name, const SourcePos& pos) {
  if ((count_ + 1) * 2 > slots_.size()) growTo(slots_.empty() ? 16 : slots_.size() * 2);
  const uint64_t hash = hashOf(name);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at].hash != 0) {
    if (slots_[at].hash == hash && sameName(slots_[at].name, name)) return false;
    at = (at + 1) & mask;
  }
  slots_[at] = Slot{hash, name, pos};
  ++count_;
  return true;
}

const SourcePos* NameTable::find(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const uint64_t hash = hashOf(name);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask; slots_[at].hash != 0; at = (at + 1) & mask) {
    if (slots_[at].hash == hash && sameName(slots_[at].name, name)) return &slots_[at].pos;
  }
  return nullptr;
}

}  // namespace dodar
