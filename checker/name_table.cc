// Open addressing with linear probing over a power-of-two array.
#include "checker/name_table.h"

#include <bit>
#include <chrono>
#include <cstring>
#include <random>

namespace dodar {

// The system's random source where it gives one, mixed with the clock and an
// address, which differ anyway.
uint64_t NameTable::freshSeed() {
  uint64_t seed = 0;
  try {
    std::random_device device;
    seed = (uint64_t{device()} << 32) ^ device();
  } catch (...) {
    // No random source: the clock and the address below still differ.
  }
  seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<uintptr_t>(&seed) * 0x9E3779B97F4A7C15ull;
  return seed;
}

NameTable::NameTable() : seed_(freshSeed()) {}

uint64_t NameTable::hashOf(std::string_view name, uint64_t seed) {
  // Eight bytes at a time, each word mixed in by a multiplication; the top
  // bits of the product spread over the whole word at the end. The seed
  // enters first and last, so that which names fall together cannot be
  // known without it.
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = (name.size() * kMultiplier) ^ seed;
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
  hash = (hash ^ (seed >> 7)) * kMultiplier;
  hash ^= hash >> 32;
  return hash;
}

uint64_t NameTable::headOf(std::string_view name) {
  uint64_t head = 0;
  std::memcpy(&head, name.data(), name.size() < 8 ? name.size() : 8);
  return head;
}

bool NameTable::holds(const Slot& slot, uint32_t tag, uint64_t head, std::string_view name) {
  if (slot.tag != tag || slot.head != head || slot.length != name.size()) return false;
  for (size_t at = 8; at < name.size(); ++at) {
    if (slot.name[at] != name[at]) return false;
  }
  return true;
}

// The table grows when it would be more than three quarters full: with
// linear probing a lookup then still reads about two slots, mostly of one
// cache line, and the table stays small enough to stay out of the way of
// the tree in memory.
bool NameTable::fits(size_t count, size_t slotCount) { return count * 4 <= slotCount * 3; }

void NameTable::reserve(size_t count) {
  if (!fits(count, slots_.size())) growTo(std::bit_ceil(count * 4 / 3 + 1));
}

void NameTable::growTo(size_t slotCount) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slotCount, Slot{});
  const size_t mask = slotCount - 1;
  for (const Slot& slot : old) {
    if (slot.tag == 0) continue;
    size_t at = hashOf(std::string_view(slot.name, slot.length)) & mask;
    while (slots_[at].tag != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

size_t NameTable::slotFor(std::string_view name, uint64_t hash) const {
  const uint32_t tag = tagOf(hash);
  const uint64_t head = headOf(name);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at].tag != 0 && !holds(slots_[at], tag, head, name)) at = (at + 1) & mask;
  return at;
}

bool NameTable::tryEmplace(std::string_view name, const SourcePos& pos) {
  if (!fits(count_ + 1, slots_.size())) growTo(slots_.empty() ? 16 : slots_.size() * 2);
  const uint64_t hash = hashOf(name);
  Slot& slot = slots_[slotFor(name, hash)];
  if (slot.tag != 0) return false;
  if (count_ == 0) origin_ = pos;
  slot = Slot{tagOf(hash),  static_cast<uint32_t>(name.size()),
              headOf(name), name.data(),
              pos.line(),   pos.column()};
  ++count_;
  return true;
}

const NameTable::Slot* NameTable::findSlot(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[slotFor(name, hashOf(name))];
  return slot.tag != 0 ? &slot : nullptr;
}

std::optional<SourcePos> NameTable::find(std::string_view name) const {
  const Slot* slot = findSlot(name);
  if (slot == nullptr) return std::nullopt;
  return origin_.at(slot->line, slot->column);
}

}  // namespace dodar
