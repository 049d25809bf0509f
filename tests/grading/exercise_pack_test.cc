// Exercise packs: what the reader keeps of an exercise, and each mistake
// on the pack's own line, the exercises' cases included.
#include <gtest/gtest.h>

#include "grading/cases_file.h"
#include "grading/exercise_pack.h"

namespace dodar {
namespace {

constexpr std::string_view kPack =
    "\xEF\xBB\xBF# A pack starts with its version.\n"
    "dodar-pack 1\n"
    "title: First steps\n"
    "\n"
    "exercise: one-step\n"
    "title: One step\n"
    "task: The robot stands on cell 0.\n"
    "task:\n"
    "task: Move it with `call move_right;`.\n"
    "starter:\n"
    "  | state main {\n"
    "  |\n"
    "  |     return true;\n"
    "  | }\n"
    "try: 3 0 0 0\n"
    "hint: A program starts in `main`.\r\n"
    "hint: Calls end with `;`.\n"
    "prove: 3\n"
    "case: one\n"
    "world: 2 5 0\n"
    "final: 5\n"
    "robot: 1\n"
    "visibility: hidden\n"
    "\n"
    "exercise: second\n"
    "title: Second\n"
    "task: Anything.\n"
    "case: a\n"
    "world: 1 0\n"
    "final: -\n";

TEST(ExercisePackTest, KeepsEachExerciseAndItsCasesAtTheirLines) {
  ASSERT_TRUE(isExercisePack(kPack));
  auto read = readExercisePack(kPack);
  // The message after << is evaluated only when the assertion fails; on a pack that was read,
  // asking the variant for a PackError would throw.
  ASSERT_TRUE(std::holds_alternative<ExercisePack>(read)) << std::get<PackError>(read).message;
  const ExercisePack& pack = std::get<ExercisePack>(read);
  EXPECT_EQ(pack.title, "First steps");
  ASSERT_EQ(pack.exercises.size(), 2u);
  EXPECT_EQ(pack.names(), "one-step and second");
  const Exercise& first = pack.exercises[0];
  EXPECT_EQ(first.line, 5);
  EXPECT_EQ(first.title, "One step");
  // The "task:" lines are joined by line breaks, so the one without text leaves an empty line
  // between two paragraphs.
  EXPECT_EQ(first.task, "The robot stands on cell 0.\n\nMove it with `call move_right;`.");
  // The indent, the bar and one blank after it are taken off. The return has five blanks after its
  // bar and keeps four, and a bar alone gives an empty line.
  EXPECT_EQ(first.starter, "state main {\n\n    return true;\n}\n");
  EXPECT_EQ(first.tries, std::vector<std::string>{"3 0 0 0"});
  EXPECT_EQ(first.hints,
            (std::vector<std::string>{"A program starts in `main`.", "Calls end with `;`."}));
  // The pointer leads into the pack's own list, so it is good only as long as the pack is.
  ASSERT_EQ(pack.find("second"), &pack.exercises[1]);
  EXPECT_EQ(pack.find("third"), nullptr);

  // The cases text is a cases file of version 2 whose lines stand where
  // the pack has them, counted from the "exercise:" line.
  auto cases = CasesFile::check(first.casesText);
  ASSERT_TRUE(std::holds_alternative<CasesFile>(cases)) << std::get<CasesFileError>(cases).message;
  const CasesFile& file = std::get<CasesFile>(cases);
  EXPECT_EQ(file.size(), 1u);
  // The title is the exercise's, not the pack's "First steps".
  EXPECT_EQ(file.title(), "One step");
  ASSERT_TRUE(file.proof());
  EXPECT_EQ(file.proof()->cells, 3);
  std::optional<TestCase> one = file.read().next();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->line + first.line - 1, 19);
  EXPECT_EQ(one->visibility, Visibility::kHidden);
  EXPECT_EQ(one->robot, 1);
}

TEST(ExercisePackTest, ReportsEachMistakeOnItsLine) {
  const std::string head = "dodar-pack 1\n";
  const std::string exercise = "exercise: e\ntitle: E\ntask: Do it.\n";
  const std::string oneCase = "case: a\nworld: 1 0\nfinal: -\n";
  const struct {
    std::string text;
    // What an exercise lacks is reported on its "exercise:" line, here 2; a wrong field is
    // reported on its own line.
    int line;
    // The beginning of the message, which is all that is compared.
    std::string_view message;
  } mistakes[] = {
      {"", 1, "the file is empty: a pack begins with \"dodar-pack 1\""},
      {"dodar-pack 2\n", 1, "this pack is of version \"2\"; this dodar reads packs of version 1"},
      {head, 1, "the pack holds no exercise: each starts with \"exercise: NAME\""},
      {head + "task: x\n", 2, "\"task:\" before the first \"exercise:\""},
      {head + "title: a\ntitle: b\n", 3, "a second \"title:\" of the pack"},
      {head + "exercise:\n", 2, "\"exercise:\" without a name"},
      {head + "exercise: two words\n", 2, "the exercise's name \"two words\" must be at most 40"},
      {head + exercise + oneCase + exercise, 8, "a second exercise \"e\" (the first is on line 2)"},
      {head + "exercise: e\ntask: x\n" + oneCase, 2, "exercise \"e\" has no \"title:\""},
      {head + "exercise: e\ntitle: E\n" + oneCase, 2, "exercise \"e\" has no \"task:\""},
      {head + exercise, 2, "exercise \"e\" has no case: its cases decide"},
      {head + exercise + "taks: y\n", 5, "unknown field \"taks\"; an exercise gives title, task,"},
      {head + exercise + "just words\n", 5, "expected a field such as \"task: "},
      {head + exercise + "| state main {\n", 5, "a program's line (\"|\") outside a starter"},
      {head + exercise + "starter: state main {}\n", 5, "the starter's lines follow \"starter:\""},
      {head + exercise + "starter:\nstarter:\n", 6, "a second \"starter:\" of the exercise"},
      {head + exercise + "try: 2 0\n", 5,
       "the world to try: the world has size 2 but lists 1 cell"},
      {head + exercise + "hint:\n", 5, "the hint is empty"},
      {head + exercise + "title: F\n", 5, "a second \"title:\" of the exercise"},
      {head + exercise + oneCase + "hint: late\n", 8,
       "\"hint:\" belongs before the exercise's first"},
      // A mistake in a case is the cases file's, on the pack's line.
      {head + exercise + oneCase + "case: b\nworld: 2 1\n", 9,
       "the world has size 2 but lists 1 cell"},
      {head + exercise + "case: a\nworld: 1 0\n", 5,
       "case \"a\" says nothing of how the run must end"},
      {head + exercise + oneCase + "prove: 3\n", 8,
       "\"prove:\" belongs before the first \"case:\""},
  };
  for (const auto& mistake : mistakes) {
    // Adds the row's text to whatever fails in this round, so the checks below need not print it.
    SCOPED_TRACE(mistake.text);
    auto read = readExercisePack(mistake.text);
    // Fatal, because taking the error out of a variant that holds a pack would throw.
    ASSERT_TRUE(std::holds_alternative<PackError>(read));
    const PackError& error = std::get<PackError>(read);
    EXPECT_EQ(error.line, mistake.line);
    EXPECT_TRUE(error.message.starts_with(mistake.message)) << error.message;
  }
}

// Blank lines, comments and an indent may come before the version line, but no other field may.
// Any version number counts, so a pack of version 7 is still known as a pack and the reader can
// name the version it does not read.
TEST(ExercisePackTest, OnlyAVersionLineFirstMakesAPack) {
  EXPECT_TRUE(isExercisePack("\n# comment\n  dodar-pack 1\n"));
  EXPECT_TRUE(isExercisePack("dodar-pack 7\n"));
  EXPECT_FALSE(isExercisePack("dodar-cases 2\n"));
  EXPECT_FALSE(isExercisePack("case: a\n# dodar-pack 1\n"));
  EXPECT_FALSE(isExercisePack(""));
}

}  // namespace
}  // namespace dodar
