// Cases files and verdicts: the reader's mistakes and what it keeps, the
// verdict of every kind of run's end, each run-time error recognised by its
// kind, and the texts that reach shells, JSON and XML.
#include <gtest/gtest.h>

#include "backend/robot_code.h"
#include "checker/checker.h"
#include "frontend/parser.h"
#include "grading/case_check.h"
#include "grading/cases_file.h"
#include "grading/shown_text.h"

namespace dodar {
namespace {

/// The instructions of `source`; nothing when it does not check.
std::optional<RobotCode> codeOf(const std::string& source) {
  // The program pointer taken next points into this variant, so the variant must stay alive until
  // the translation below is done.
  const std::variant<Program, ParseError> parsed = parseProgram("p.kog", source);
  const Program* program = std::get_if<Program>(&parsed);
  // The null test has to come first, because checkProgram is given the program itself. A program
  // with findings yields nothing as well, so a caller's ASSERT on the result ends its test before
  // any run.
  if (program == nullptr || !checkProgram("p.kog", *program).empty()) return std::nullopt;
  return translateForRun(*program);
}

// Reads cases that a test expects to be well formed. A mistake is recorded with ADD_FAILURE,
// because the fatal ASSERT macros cannot be used in a function that returns a value; the caller
// then goes on with an empty list.
std::vector<TestCase> parsed(std::string_view text) {
  auto result = parseCases(text);
  if (const CasesFileError* error = std::get_if<CasesFileError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->message;
    return {};
  }
  // Moving the variant lets the vector be taken out of it instead of copied.
  return std::get<std::vector<TestCase>>(std::move(result));
}

TEST(CasesFileTest, ReportsEachMistakeOnItsLine) {
  const struct {
    // Several texts sit just outside a limit: 2147483648 is one more than the largest 32-bit int,
    // 10000.01 points is a hundredth too many, and "prove:" with 0 or 9 misses the range 1 to 8 by
    // one.
    std::string_view text;
    int line;
    // Only the beginning of the expected message, so a row need not repeat the list of kinds or
    // fields that follows it.
    std::string_view message;
  } mistakes[] = {
      {"", 1, "the file holds no case"},
      {"# only a comment\n\n", 1, "the file holds no case"},
      {"world: 1 1\n", 1, "\"world:\" before the first \"case:\""},
      {"case: a\nworld 1 1\n", 2, "expected a field such as"},
      {"case: a\nworld: 1 1\nfinal: 1\nfinal from 2: 1\n", 4, "a second \"final:\" in case \"a\""},
      {"case: a\nworld: 1 1\nfinal: 1\ncase: a\n", 4,
       "a second case named \"a\" (the first is on line 1)"},
      {"case:\n", 1, "\"case:\" without a name"},
      {"case: a\tb\n", 1, "a case name holds a control character"},
      {"case: a\nworld: 2 1\n", 2, "the world has size 2 but lists 1 cell"},
      {"case: a\nworld: 1 1 2\n", 2, "the world has size 1 but lists 2 cells"},
      {"case: a\nworld: 0\n", 2, "a world has at least one cell, found size 0"},
      {"case: a\nworld:\n", 2, "\"world:\" without its size and cells"},
      {"case: a\nworld: 1 2147483648\n", 2, "malformed number \"2147483648\""},
      {"case: a\nworld: 1 +-1\n", 2, "malformed number \"+-1\""},
      {"case: a\nworld: 1 1\nfinal: 1 x\n", 3, "malformed number \"x\""},
      {"case: a\nworld: 1 1\nfinal from x: 1\n", 3, "malformed number \"x\""},
      {"case: a\nworld: 1 1\nrobot: -\n", 3, "malformed number \"-\""},
      {"case: a\nworld: 1 1\nleft: 1 2\n", 3, "\"left:\" takes one value"},
      {"case: a\nworld: 1 1\nerror: crash\n", 3,
       "unknown error kind \"crash\"; the kinds are signal-range,"},
      {"case: a\nworld: 1 1\nfinal to 3: 1\n", 3, "unknown field \"final to 3\""},
      {"case: a\nworld: 1 1\n\ncase: b\n", 1, "case \"a\" says nothing of how the run must end"},
      {"case: a\nworld: 1 1\nerror: recursion\nrobot: 0\n", 1,
       "case \"a\" expects an error and a final world at once"},
      {"case: a\nfinal: 1\n", 1, "case \"a\" has no \"world:\""},
      {"case: a\nworld: 1 1\nfinal: 1\nprove: 3\n", 4,
       "\"prove:\" belongs before the first \"case:\""},
      {"model: m.kog\ncase: a\nworld: 1 1\nfinal: 1\nmodel: n.kog\n", 5,
       "\"model:\" belongs before"},
      {"prove: 9\n", 1, "\"prove:\" takes a number of cells from 1 to 8, found \"9\""},
      {"prove: 0\n", 1, "\"prove:\" takes a number of cells from 1 to 8, found \"0\""},
      {"prove: three\n", 1, "\"prove:\" takes a number of cells from 1 to 8, found \"three\""},
      {"prove: 2\nprove: 3\n", 2, "a second \"prove:\""},
      {"model: a.kog\nprove: 2\nmodel: b.kog\n", 3, "a second \"model:\""},
      {"model:\n", 1, "\"model:\" without the model's file name"},
      {"\n# the model\nmodel: m.kog\ncase: a\nworld: 1 1\nfinal: 1\n", 3,
       "\"model:\" names the model of a proof: add \"prove: N\" before the first case"},
      {"prove: 2\n", 1, "the file holds no case"},
      {"case: a\nworld: 1 1\nfinal: 1\npoints: 2\n", 4,
       "\"points:\" is a field of version 2: begin the file with the line \"dodar-cases 2\""},
      {"title: Sorting\n", 1, "\"title:\" is a field of version 2"},
      {"# made by hand\ndodar-cases 3\n", 2,
       "this dodar reads cases files of versions 1 and 2, and the file says \"dodar-cases 3\""},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: -1\n", 5,
       "\"points:\" takes a number from 0 to 10000 with at most two decimals, found \"-1\""},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: 1.234\n", 5,
       "\"points:\" takes a number"},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: 10000.01\n", 5,
       "\"points:\" takes a number"},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: 99999999999999999999\n", 5,
       "\"points:\" takes a number"},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: three\n", 5,
       "\"points:\" takes a number"},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\npoints: 1\npoints: 2\n", 6,
       "a second \"points:\" in case \"a\""},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\nvisibility: secret\n", 5,
       "unknown visibility \"secret\"; it is visible, hidden, after_due_date or after_published"},
      {"dodar-cases 2\ntitle: A\ntitle: B\n", 3, "a second \"title:\""},
      {"dodar-cases 2\ncase: a\nworld: 1 1\nfinal: 1\ntitle: late\n", 5,
       "\"title:\" belongs before the first \"case:\""},
      {"dodar-cases 2\npoints: 2\ncase: a\n", 2, "\"points:\" before the first \"case:\""},
  };
  for (const auto& mistake : mistakes) {
    auto result = parseCases(mistake.text);
    const CasesFileError* error = std::get_if<CasesFileError>(&result);
    // Fatal, since the next lines dereference the pointer. A text that is wrongly accepted
    // therefore also ends the loop, and the rows after it are not tried.
    ASSERT_NE(error, nullptr) << mistake.text;
    EXPECT_EQ(error->line, mistake.line) << mistake.text;
    // Prints the message that was found, because the failed condition alone would show only false.
    EXPECT_TRUE(error->message.starts_with(mistake.message)) << error->message;
  }
}

// The proof lines may come in either order and after a comment. The rows also cover both ends of
// the range, 1 and 8, the latter written with a plus sign.
TEST(CasesFileTest, TakesTheProofFromTheLinesBeforeTheFirstCase) {
  const struct {
    std::string_view text;
    int cells;
    // Blanks around the file name are dropped and those inside it kept: "  my model.kog " becomes
    // "my model.kog".
    std::optional<std::string> model;
    // The line of "model:" in the file, or 0 when the file names no model.
    int modelLine;
  } rows[] = {
      {"prove: 5\ncase: a\nworld: 1 1\nfinal: 1\n", 5, std::nullopt, 0},
      {"# a class\nmodel: sol/best.kog\nprove: +8\ncase: a\nworld: 1 1\nfinal: 1\n", 8,
       "sol/best.kog", 2},
      {"prove: 1\nmodel:  my model.kog \ncase: a\nworld: 1 1\nfinal: 1\n", 1, "my model.kog", 2},
  };
  for (const auto& row : rows) {
    const auto checked = CasesFile::check(std::string(row.text));
    ASSERT_TRUE(std::holds_alternative<CasesFile>(checked)) << row.text;
    const std::optional<ProofRequest>& proof = std::get<CasesFile>(checked).proof();
    // Checked before the fields are read through the optional below.
    ASSERT_TRUE(proof) << row.text;
    EXPECT_EQ(proof->cells, row.cells) << row.text;
    EXPECT_EQ(proof->model, row.model) << row.text;
    EXPECT_EQ(proof->modelLine, row.modelLine) << row.text;
  }
  // Cases alone ask for no proof: without a "prove:" line the optional stays empty.
  const auto plain = CasesFile::check("case: a\nworld: 1 1\nfinal: 1\n");
  EXPECT_FALSE(std::get<CasesFile>(plain).proof());
}

// Points are kept as whole hundredths, so sums are exact: 2.5 is 250 and 0.05 is 5. A case that
// gives neither points nor visibility counts 100 and is visible. The version line may follow a
// comment.
TEST(CasesFileTest, ReadsPointsVisibilityAndTitleOfVersion2) {
  const auto checked = CasesFile::check(
      "# a class\ndodar-cases 2\ntitle: Sorting, week 3\n"
      "case: a\nworld: 1 1\nfinal: 1\npoints: 2.5\nvisibility: hidden\n"
      "case: b\nworld: 1 1\nfinal: 1\npoints: 0.05\nvisibility: after_due_date\n"
      "case: c\nworld: 1 1\nfinal: 1\n");
  ASSERT_TRUE(std::holds_alternative<CasesFile>(checked));
  const CasesFile& file = std::get<CasesFile>(checked);
  EXPECT_EQ(file.version(), 2);
  EXPECT_EQ(file.title(), "Sorting, week 3");
  // 250 + 5 + 100, the last being the default of case c.
  EXPECT_EQ(file.maxPoints(), 355);
  // The reader hands out one case for each call of next, in the file's order, so the expected
  // pairs below must stand in that order too.
  CasesReader each = file.read();
  const std::pair<Points, Visibility> expected[] = {{250, Visibility::kHidden},
                                                    {5, Visibility::kAfterDueDate},
                                                    {100, Visibility::kVisible}};
  for (const auto& [points, visibility] : expected) {
    const std::optional<TestCase> testCase = each.next();
    ASSERT_TRUE(testCase);
    EXPECT_EQ(testCase->points, points) << testCase->name;
    EXPECT_EQ(testCase->visibility, visibility) << testCase->name;
  }
  // The text drops zeros at the end of the decimals but keeps the one after the point: 250 gives
  // "2.5", 5 gives "0.05", and 1000000 gives "10000" without a point.
  EXPECT_EQ(pointsText(250), "2.5");
  EXPECT_EQ(pointsText(5), "0.05");
  EXPECT_EQ(pointsText(1000000), "10000");
  // A file without the version line is read as before.
  const auto plain = CasesFile::check("case: a\nworld: 1 1\nfinal: 1\n");
  // Version 1 has no points field, so its single case counts the default 100.
  EXPECT_EQ(std::get<CasesFile>(plain).version(), 1);
  EXPECT_EQ(std::get<CasesFile>(plain).maxPoints(), 100);
}

// The first text mixes spellings the reader must accept: a byte order mark, Windows line ends,
// indented fields, a plus sign and leading zeros. The cases are then written out and read again,
// and must come back with the same fields.
TEST(CasesFileTest, KeepsEveryFieldAndWritesCasesItReadsBack) {
  const std::vector<TestCase> cases = parsed(
      "\xEF\xBB\xBF# made on Windows\r\n"
      "case:  two rocks \r\n"
      "  world: 4 +3 0 -5 007\r\n"
      "final from -1: - 0 3 - -5\r\n"
      "robot: -1\nleft: 9\nright: -\n"
      "case: off\nworld: 1 0\nerror: signal-range\n"
      "case: nothing left\nworld: 1 4\nfinal:\n");
  ASSERT_EQ(cases.size(), 3u);
  EXPECT_EQ(cases[0].name, "two rocks");
  EXPECT_EQ(cases[0].line, 2);
  EXPECT_EQ(cases[0].world, (std::vector<int>{3, 0, -5, 7}));
  EXPECT_EQ(cases[0].finalFrom, -1);
  // A lone "-" stands for an empty cell and is kept as 0, while "-5" is a number: "- 0 3 - -5"
  // gives 0, 0, 3, 0, -5.
  EXPECT_EQ(cases[0].final, (std::vector<int>{0, 0, 3, 0, -5}));
  EXPECT_EQ(cases[0].robot, -1);
  EXPECT_EQ(cases[0].left, 9);
  EXPECT_EQ(cases[0].right, 0);
  EXPECT_EQ(cases[1].error, "signal-range");
  // A "final:" without cells is allowed and says that the whole world must end empty.
  EXPECT_TRUE(cases[2].final.empty());

  std::string written;
  // The texts are simply joined, so what is written for a case must end where the next "case:"
  // line can begin.
  for (const TestCase& testCase : cases) written += caseText(testCase, false);
  const std::vector<TestCase> again = parsed(written);
  // The loop indexes both lists by the same number, so their sizes must agree before it starts.
  ASSERT_EQ(again.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(again[i].name, cases[i].name);
    EXPECT_EQ(again[i].world, cases[i].world);
    EXPECT_EQ(again[i].error, cases[i].error);
    EXPECT_EQ(again[i].finalFrom, cases[i].finalFrom);
    EXPECT_EQ(again[i].final, cases[i].final);
    EXPECT_EQ(again[i].robot, cases[i].robot);
    EXPECT_EQ(again[i].left, cases[i].left);
    EXPECT_EQ(again[i].right, cases[i].right);
  }
}

// Builds the end of a run that met no error. The cell at index i stands on world cell first + i:
// endWith(1, {3, 0, 0, 8}) has 3 on cell 1 and 8 on cell 4.
WorldEnd endWith(int first, std::vector<int> cells, int robot = 0, int left = 0, int right = 0) {
  WorldEnd end;
  end.first = first;
  end.cells = std::move(cells);
  end.robot = robot;
  end.left = left;
  end.right = right;
  return end;
}

// Cells are compared by their number in the world, not by their place in the list. When several
// cells differ, the leftmost is told: with 3 on cell 0 instead of cell 1, both are wrong and the
// detail speaks of cell 0.
TEST(JudgeTest, TellsTheFirstDifferenceAStudentWouldLookFor) {
  // Expects cell 0 empty, 3 on cell 1, the robot on cell 1, the left gripper empty and 2 in the
  // right one.
  const TestCase shifted =
      parsed("case: a\nworld: 2 3 0\nfinal: - 3\nrobot: 1\nleft: -\nright: 2\n")[0];
  const struct {
    WorldEnd end;
    Verdict verdict;
    std::string_view detail;
  } runs[] = {
      {endWith(1, {3}, 1, 0, 2), Verdict::kPassed, ""},
      {endWith(0, {3}, 1, 0, 2), Verdict::kWrong, "cell 0 should be empty, but holds 3"},
      {endWith(2, {3}, 1, 0, 2), Verdict::kWrong, "cell 1 should hold 3, but is empty"},
      {endWith(1, {4}, 1, 0, 2), Verdict::kWrong, "cell 1 should hold 3, but holds 4"},
      {endWith(1, {3, 0, 0, 8}, 1, 0, 2), Verdict::kWrong, "cell 4 should be empty, but holds 8"},
      {endWith(-5, {8, 0, 0, 0, 0, 0, 3}, 1, 0, 2), Verdict::kWrong,
       "cell -5 should be empty, but holds 8"},
      {endWith(1, {3}, 0, 0, 2), Verdict::kWrong,
       "the robot should stand on cell 1, but stands on cell 0"},
      {endWith(1, {3}, 1, 6, 2), Verdict::kWrong, "the left gripper should be empty, but holds 6"},
      {endWith(1, {3}, 1, 0, 0), Verdict::kWrong, "the right gripper should hold 2, but is empty"},
  };
  for (const auto& run : runs) {
    const CaseResult result = judge(shifted, run.end);
    EXPECT_EQ(result.verdict, run.verdict) << run.detail;
    // Compared whole, unlike the reader's messages, and empty for a run that passed.
    EXPECT_EQ(result.detail, run.detail);
  }
}

// Every kind of error a case may expect is the one a real run reports.
TEST(JudgeTest, KnowsEveryRunTimeErrorByItsKind) {
  // One row for each error kind, held to that by the count at the end of the test. The programs
  // are written on a single line, so the line of each error is 1.
  const struct {
    std::string_view kind;
    std::string_view program;
    std::vector<int> world;
  } errors[] = {
      {"signal-range",
       "state main { call move_left; call if_tilt_left; then { return true; } }",
       {0}},
      {"left-gripper-full",
       "state main { call pick_up_left; call move_right; call pick_up_left; return true; }",
       {1, 2}},
      {"right-gripper-full",
       "state main { call pick_up_right; call move_right; call pick_up_right; return true; }",
       {1, 2}},
      {"ground-full", "state main { call put_down_left; return true; }", {1}},
      // The checker refuses every program that could meet this one.
      {"no-result-for-then", "", {}},
      {"no-result-to-remember", "state main { call remember; return true; }", {1}},
      {"nothing-remembered", "state main { call recall; return true; }", {1}},
      {"recursion", "state main { call main; return true; }", {1}},
      {"endless-loop",
       "state main { call move_right; call move_left; call if_tilt_left; then { return true; } }",
       {1}},
  };
  for (const auto& error : errors) {
    // The row without a program cannot be run, but it stays in the table for the count below.
    if (error.program.empty()) continue;
    const std::optional<RobotCode> code = codeOf(std::string(error.program));
    ASSERT_TRUE(code) << error.program;
    // The limit on calls ends the run even if the endless loop went unnoticed, so the test would
    // fail instead of hanging.
    const WorldEnd end = runWorld(*code, error.world, 100000);
    const ErrorKind* kind = errorKindOfText(end.error);
    // The kind is found from the error's text alone, so a message that is reworded in only one
    // place ends up here as a null pointer.
    ASSERT_NE(kind, nullptr) << error.kind << ": " << end.error;
    EXPECT_EQ(kind->name, error.kind);
    EXPECT_EQ(end.line, 1);
  }
  // Makes a newly added kind fail this test until it gets a row of its own.
  EXPECT_EQ(errorKinds().size(), std::size(errors));
}

// Three runs of the same code follow one another, the first ending in an error with a rock still
// in the left gripper. None of that may show in the runs after it.
TEST(JudgeTest, RunsEachWorldOnItsOwnAfterAnError) {
  const std::optional<RobotCode> code = codeOf(
      "state main {\n call pick_up_left;\n call move_right;\n call put_down_left;\n return true;\n}\n");
  ASSERT_TRUE(code);
  const WorldEnd failed = runWorld(*code, {5, 6}, 0);
  EXPECT_EQ(failed.error, "The ground already contains rocks.");
  EXPECT_EQ(failed.line, 4);
  EXPECT_EQ(failed.left, 5);
  // A limit of 0 means no limit: this run makes three calls and ends well. The rock now lies on
  // cell 1, and the cells told begin there, without the empty cell 0.
  const WorldEnd ended = runWorld(*code, {5, 0}, 0);
  EXPECT_EQ(ended.error, "");
  EXPECT_EQ(ended.first, 1);
  EXPECT_EQ(ended.cells, std::vector<int>{5});
  EXPECT_EQ(ended.robot, 1);
  const WorldEnd limited = runWorld(*code, {5, 0}, 2);
  EXPECT_EQ(limited.error, "The run was stopped after 2 calls, the most it may make.");
  EXPECT_EQ(limited.line, 4);
}

TEST(JudgeTest, EndlessLoopFactsTellWhatRanInTheLoopAndLeaveAGivenMapWhole) {
  // The then on line 3 runs once, before the loop; the one on line 12,
  // in it, always gets false.
  const std::optional<RobotCode> code = codeOf(
      "state main {\n call if_empty_left;\n then {\n  call walk;\n }\n return true;\n}\n"
      "state walk {\n call move_right;\n call move_left;\n call if_tilt_left;\n then {\n"
      "  return true;\n }\n}\n");
  ASSERT_TRUE(code);

  const WorldEnd own = runWorld(*code, {0, 0}, 0);
  EXPECT_EQ(own.error, "Robot is caught in an endless loop.");
  // These facts belong to the latest run, so they are fetched before the test runs the program
  // again.
  const RunErrorFacts facts = lastRunError();
  ASSERT_TRUE(facts.loop);
  ASSERT_EQ(facts.loop->tests.size(), 1u);
  EXPECT_EQ(facts.loop->tests[0].line, 12);
  EXPECT_FALSE(facts.loop->tests[0].answer);
  EXPECT_EQ(facts.loop->testsBothWays, 0);
  ASSERT_EQ(facts.loop->returns.size(), 1u);
  EXPECT_EQ(facts.loop->returns[0].line, 13);
  EXPECT_EQ(facts.loop->returns[0].state, "walk");
  EXPECT_EQ(facts.loop->returns[0].testLine, 12);

  // A map the caller gives (a proof's) keeps all that ever ran, the then
  // before the loop included, and tells nothing of the loop's round.
  std::vector<unsigned char> reached(code->code.size(), 0);
  (void)runWorld(*code, {0, 0}, 0, &reached);
  // The same run as above, yet without loop facts, because it was given a map.
  EXPECT_FALSE(lastRunError().loop);
  size_t thenOnLine3 = 0;
  while (!(code->code[thenOnLine3] == ZEVAREV_THEN && code->code[thenOnLine3 + 1] == 3)) {
    const int instruction = code->code[thenOnLine3];
    thenOnLine3 += instruction == ZEVAREV_CALL_STATE || instruction == ZEVAREV_THEN ? 3 : 2;
  }
  // The map is indexed like the code, and a place other than 0 marks an instruction that ran.
  EXPECT_NE(reached[thenOnLine3], 0);
}

/// A result as `ResultWriter` writes it.
std::string encoded(const std::string& file, const std::optional<std::string>& compileErrors,
                    const std::vector<CaseResult>& cases) {
  std::string bytes;
  // Returning true tells the writer that the piece was taken.
  const ByteSink sink = [&](std::string_view piece) {
    bytes += piece;
    return true;
  };
  ResultWriter out(sink);
  // With compile errors, three cases are announced although none is added; the reader has to make
  // them up from the head.
  out.head(file, compileErrors, compileErrors ? 3 : cases.size());
  for (const CaseResult& one : cases) out.add(one);
  EXPECT_TRUE(out.finish());
  return bytes;
}

/// The cases of `bytes` read back, or nothing when they are not a whole result.
std::optional<std::vector<CaseResult>> decoded(std::string_view bytes,
                                               std::string* file = nullptr) {
  // The reader works on this spool, so the spool is declared first and outlives it.
  Spool spool;
  spool.append(bytes);
  std::optional<ResultReader> reader = ResultReader::open(spool);
  if (!reader) return std::nullopt;
  if (file != nullptr) *file = reader->file();
  std::vector<CaseResult> cases;
  while (std::optional<CaseResult> one = reader->next()) cases.push_back(std::move(*one));
  // Next gives nothing both after the last case and at damaged bytes; only atEnd tells the two
  // apart.
  if (!reader->atEnd()) return std::nullopt;
  return cases;
}

TEST(ResultEncodingTest, ComesBackWholeOrNotAtAll) {
  // The file name and the detail hold blanks, a line break, digits and a colon, so no such
  // character may be taken for the end of a text. The smallest int is written as a subtraction
  // because 2147483648 does not fit an int.
  const std::string bytes = encoded("a b\n.kog", std::nullopt,
                                    {CaseResult{Verdict::kWrong, "cell 1 : 2", 0,
                                                endWith(-3, {1, -2147483647 - 1}, -9, 4, 0)},
                                     CaseResult{Verdict::kLoop, "", 7, std::nullopt}});
  std::string file;
  const std::optional<std::vector<CaseResult>> back = decoded(bytes, &file);
  ASSERT_TRUE(back);
  EXPECT_EQ(file, "a b\n.kog");
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].detail, "cell 1 : 2");
  EXPECT_EQ((*back)[0].end->cells, (std::vector<int>{1, -2147483647 - 1}));
  EXPECT_EQ((*back)[0].end->robot, -9);
  EXPECT_EQ((*back)[1].verdict, Verdict::kLoop);
  EXPECT_EQ((*back)[1].line, 7);
  // A worker that died half-way gives a part: never taken for a result.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(decoded(bytes.substr(0, cut))) << cut;
  }
  // Bytes after a whole result spoil it just as missing ones do.
  EXPECT_FALSE(decoded(bytes + "1 "));
  EXPECT_FALSE(decoded(bytes + "9999999:x "));
}

TEST(ResultEncodingTest, ProgramThatDoesNotCompileFailsEveryCase) {
  const std::optional<std::vector<CaseResult>> back =
      decoded(encoded("p.kog", "p.kog:1:1: error\n", {}));
  ASSERT_TRUE(back);
  // The number announced by the helper above, though no case was written.
  ASSERT_EQ(back->size(), 3u);
  for (const CaseResult& one : *back) EXPECT_EQ(one.verdict, Verdict::kCompile);
}

TEST(ReportTextTest, QuotesForShellsJsonAndXml) {
  EXPECT_EQ(shellWord("prog-1.kog"), "prog-1.kog");
  EXPECT_EQ(shellWord("two rocks"), "'two rocks'");
  // Single quotes keep the shell from expanding $(...). A quote inside the word closes the
  // quoting, is written with a backslash, and opens it again.
  EXPECT_EQ(shellWord("it's $(rm -rf ~)"), "'it'\\''s $(rm -rf ~)'");
  // Without the quotes an empty word would vanish from the command line.
  EXPECT_EQ(shellWord(""), "''");
  EXPECT_EQ(jsonString("a\"b\\c\n\x01\x7f"), "\"a\\\"b\\\\c\\n\\u0001\\u007f\"");
  // The valid two-byte letter stays as it is, while the stray FF and the C3 with nothing after it
  // each become U+FFFD.
  EXPECT_EQ(jsonString("caf\xC3\xA9 \xFF\xC3"), "\"caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD\"");
  // These three bytes would encode a surrogate, which UTF-8 does not allow, so each byte is
  // replaced by itself.
  EXPECT_EQ(jsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
  // XML 1.0 cannot hold the character 1 even as a reference, so it is replaced. The line break
  // becomes a reference, since a parser would turn a bare one in an attribute into a blank.
  EXPECT_EQ(xmlText("<a & \"b\">\n\x01"), "&lt;a &amp; &quot;b&quot;&gt;&#10;\xEF\xBF\xBD");
  EXPECT_EQ(xmlText("line\nnext", false), "line\nnext");
}

}  // namespace
}  // namespace dodar
