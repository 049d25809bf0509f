// The classes of worlds a proof runs: how many there are of 1 to N cells
// (the order patterns of the cells and 0), and their order.
#include <gtest/gtest.h>

#include <vector>

#include "grading/proof.h"

namespace dodar {
namespace {

TEST(WorldClassesTest, CountsOrderPatternsOfCellsAndZero) {
  const long long counts[] = {3, 16, 91, 632, 5315, 52608, 598443};
  for (int cells = 1; cells <= 7; ++cells) {
    long long sum = 0;
    forEachWorldClass(cells, [&](const std::vector<int>&) {
      ++sum;
      return true;
    });
    EXPECT_EQ(sum, counts[cells - 1]) << "1 to " << cells << " cells";
  }
}

TEST(WorldClassesTest, ComeInOrderAndStopWhenAsked) {
  std::vector<std::vector<int>> first;
  forEachWorldClass(2, [&](const std::vector<int>& world) {
    first.push_back(world);
    return first.size() < 9;
  });
  // Fewer numbers below 0 first, then fewer above, then from the left.
  const std::vector<std::vector<int>> ordered = {{0},    {1},    {-1},   {0, 0}, {0, 1},
                                                 {1, 0}, {1, 1}, {1, 2}, {2, 1}};
  EXPECT_EQ(first, ordered);
}

}  // namespace
}  // namespace dodar
