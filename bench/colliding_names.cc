// Prints `count` distinct names of eight characters whose hash under the
// seed 0 (the state table's hash before it was seeded) puts them all in the
// first `window` slots of a table of `slots` slots: what an attacker who
// knows a fixed hash feeds the state table, so that every insertion reads
// one long run of slots.
//
//   colliding_names COUNT SLOTS WINDOW
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// The state table's hash (checker/name_table.cc) with the seed 0.
uint64_t hashOf(const char* name, size_t size) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = size * kMultiplier;
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word;
    std::memcpy(&word, name + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (at < size) {
    uint64_t word = 0;
    std::memcpy(&word, name + at, size - at);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  hash *= kMultiplier;
  hash ^= hash >> 32;
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: colliding_names COUNT SLOTS WINDOW\n");
    return 2;
  }
  const uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const uint64_t mask = std::strtoull(argv[2], nullptr, 10) - 1;
  const uint64_t window = std::strtoull(argv[3], nullptr, 10);
  static const char kFirst[] = "abcdefghijklmnopqrstuvwxyz";
  static const char kRest[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  uint64_t random = 0x2545F4914F6CDD1Dull;
  std::set<std::string> found;
  char name[8];
  while (found.size() < count) {
    for (int i = 0; i < 8; ++i) {
      random ^= random << 13;
      random ^= random >> 7;
      random ^= random << 17;
      name[i] = i == 0 ? kFirst[random % 26] : kRest[random % 37];
    }
    if ((hashOf(name, 8) & mask) < window && found.emplace(name, 8).second) {
      std::fwrite(name, 1, 8, stdout);
      std::fputc('\n', stdout);
    }
  }
  return 0;
}
