// The state table's hash table, on enough names to grow it many times.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checker/name_table.h"

namespace dodar {
namespace {

const std::string kName = "t.kog";

TEST(NameTable, KeepsTheFirstPositionOfEveryNameThroughGrowth) {
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back(std::string("s").append(std::to_string(i)));
  names.push_back("");
  names.push_back("a_name_longer_than_sixteen_bytes");
  names.push_back(std::string("nul\0inside", 10));
  NameTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(table.tryEmplace(names[i], SourcePos(kName, static_cast<int>(i) + 1,
                                                     static_cast<int>(i % 100) + 1)));
  }
  for (size_t i = 0; i < names.size(); i += 3) {
    EXPECT_FALSE(table.tryEmplace(names[i], SourcePos(kName, 999999, 1)));
  }
  EXPECT_EQ(table.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::optional<SourcePos> found = table.find(names[i]);
    ASSERT_TRUE(found.has_value()) << names[i];
    EXPECT_EQ(found->line(), static_cast<int>(i) + 1);
    EXPECT_EQ(found->column(), static_cast<int>(i % 100) + 1);
    EXPECT_EQ(found->sourceName(), kName);
  }
  for (const char* missing : {"s20000", "S1", "s01", "nul", "a_name_longer_than_sixteen_byte"}) {
    EXPECT_FALSE(table.contains(missing)) << missing;
  }
  EXPECT_FALSE(NameTable().contains("main"));
}

// Names found to share their slot under one seed, as an attacker who knew
// the hash would choose them, share it no more under another; and a table
// seeded afresh holds them all.
TEST(NameTable, NamesThatCollideUnderOneSeedAreSpreadUnderAnother) {
  constexpr uint64_t kMask = (1u << 12) - 1;
  std::vector<std::string> names;
  for (uint64_t i = 0; names.size() < 2000; ++i) {
    std::string name = "n" + std::to_string(i);
    if ((NameTable::hashOf(name, 0) & kMask) == 0) names.push_back(std::move(name));
  }
  std::vector<bool> used(kMask + 1);
  size_t slots = 0;
  for (const std::string& name : names) {
    const uint64_t slot = NameTable::hashOf(name, 0x5DEECE66Dull) & kMask;
    if (!used[slot]) ++slots;
    used[slot] = true;
  }
  EXPECT_GT(slots, 1000u);

  NameTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(table.tryEmplace(names[i], SourcePos(kName, static_cast<int>(i) + 1, 1)));
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.find(names[i])->line(), static_cast<int>(i) + 1);
  }
}

}  // namespace
}  // namespace dodar
