// The worlds of standard input as the runtime's reader hands them over,
// and a taker that stops the reading by its answer or by an exception.
#include "backend/input_worlds.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "backend/robot_code.h"

namespace dodar {
namespace {

/// Standard input read from a file of a folder of its own, removed after
/// the test.
class InputWorldsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dodar-input-worlds-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void input(const std::string& text) {
    const std::filesystem::path path = folder_ / "worlds";
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_NE(std::freopen(path.string().c_str(), "rb", stdin), nullptr);
  }

  /// The worlds of `text` as "run:size[cells]", one after another, with
  /// "!" after a world that is not whole, taken until the world of run
  /// `stopAt`; and how the reading ended.
  std::pair<std::string, WorldsEnd> read(const std::string& text, int stopAt = 0) {
    input(text);
    std::string seen;
    const WorldsEnd end = readInputWorlds([&](InputWorld& world) {
      seen += (seen.empty() ? "" : " ") + std::to_string(world.run) + ':' +
              std::to_string(world.size) + '[';
      for (size_t i = 0; i < world.cells.size(); ++i)
        seen += (i > 0 ? " " : "") + std::to_string(world.cells[i]);
      seen += world.whole ? "]" : "]!";
      return world.run != stopAt;
    });
    return {seen, end};
  }

  std::filesystem::path folder_;
};

TEST_F(InputWorldsTest, HandsEachWorldOverAsItIsRead) {
  struct Case {
    const char* input;
    int stopAt;
    const char* seen;
    WorldsEnd end;
  };
  const Case cases[] = {
      {"3\n1 5\n0\n2 +7 -0\n9 9", 0, "1:1[5] 2:0[] 3:2[7 0]", WorldsEnd::kAll},
      // The simulator's signature size is a world of no cells.
      {"2 -559038737 1 4", 0, "1:-559038737[] 2:1[4]", WorldsEnd::kAll},
      {"", 0, "", WorldsEnd::kAll},
      {"2\n1 5\n3 6 - 7", 0, "1:1[5] 2:3[6]!", WorldsEnd::kInputError},
      {"2\n1 5\n", 0, "1:1[5]", WorldsEnd::kInputError},
      {"3\n1 5\n1 6\n1 7\n", 2, "1:1[5] 2:1[6]", WorldsEnd::kStopped},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.input, c.stopAt), std::make_pair(std::string(c.seen), c.end)) << c.input;
  }
  // The reader's note of the error, which its hint is made of.
  EXPECT_EQ(read("1\n3 6 x 7").second, WorldsEnd::kInputError);
  const RunErrorFacts facts = lastRunError();
  EXPECT_EQ(facts.kind, DiagnosticKind::CellExpected);
  ASSERT_TRUE(facts.input);
  EXPECT_EQ(facts.input->cell, 2);
  EXPECT_EQ(facts.input->word, "x");
}

TEST_F(InputWorldsTest, ATakersExceptionStopsTheReadingAndIsThrownAgain) {
  input("3\n1 5\n1 6\n1 7\n");
  int taken = 0;
  EXPECT_THROW(readInputWorlds([&](InputWorld&) -> bool {
                 ++taken;
                 throw std::runtime_error("no room");
               }),
               std::runtime_error);
  EXPECT_EQ(taken, 1);
  // The next reading starts afresh, and an input error comes back to it.
  EXPECT_EQ(read("2\n1 8\n"), std::make_pair(std::string("1:1[8]"), WorldsEnd::kInputError));
}

TEST_F(InputWorldsTest, ATakerRunsEachWorldAndTheReadingGoesOnAfterIt) {
  // state main { return true; }
  const std::string mainName = "ZEVAREV_STATE_main";
  RobotCode code;
  code.code = {ZEVAREV_RETURN_TRUE, 1};
  code.states = {zevarev_state{0, 1, mainName.c_str()}};
  input("2\n2 3 4\n1 9\n7 8\n");
  std::vector<std::vector<int>> ran;
  EXPECT_EQ(readInputWorlds([&](InputWorld& world) {
              const std::vector<int> cells = world.moveCells();
              EXPECT_TRUE(world.cells.empty());
              ran.push_back(runWorld(code, cells, 0).cells);
              return true;
            }),
            WorldsEnd::kAll);
  EXPECT_EQ(ran, (std::vector<std::vector<int>>{{3, 4}, {9}}));
  // What was left, as a hint tells it and the page marks it.
  const std::optional<InputLeftFacts> left = inputLeft(true);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->runs, 2);
  EXPECT_EQ(left->lastSize, 1);
  EXPECT_EQ(left->left, "7 8");
  EXPECT_EQ(left->offset, 12);
}

}  // namespace
}  // namespace dodar
