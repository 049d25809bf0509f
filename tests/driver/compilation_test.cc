// The compilation pipeline on real tiny sources and a fake platform: which
// steps run in which order, what is printed where, and the exit status of
// every outcome.
#include "driver/compilation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "backend/codegen.h"
#include "frontend/parser.h"
#include "tests/backend/c_file_text.h"
#include "tests/platform/fake_platform.h"

namespace dodar {
namespace {

// Real sources of a few lines: an accepted program, one with a syntax error
// and one with two checker errors.
constexpr const char* kAccepted = "state main { return true; }\n";
constexpr const char* kSyntaxError = "state main { call }\n";
constexpr const char* kCheckErrors = "state main {\n    call walk;\n}\n";

/// The C file that dodar writes for `source`, named `path`.
std::string cTextOf(const std::string& path, const std::string& source) {
  std::variant<Program, ParseError> parsed = parseProgram(path, source);
  return test::renderCFile(path, std::get<Program>(parsed));
}

/// A program whose C text is far larger than its source: then statements
/// nested `depth` deep, each line of the C text indented 4 more per level.
std::string deeplyNested(int depth) {
  std::string source = "state main {\n";
  for (int level = 0; level < depth; ++level) source += "call move_left; then {\n";
  source += std::string(depth, '}') + "\nreturn true; }\n";
  return source;
}

class CompilationTest : public testing::Test {
 protected:
  int run(const FileNames& names) { return compile(names, platform_, out_, diagnostics_); }

  const FileNames prog_{"prog.kog", "prog", "prog.zevarev.c"};
  FakePlatform platform_;
  std::ostringstream out_;
  std::ostringstream diagnostics_;
};

const char* const kGccRun = "run gcc prog.zevarev.c -o prog -Wall -pedantic -ansi -O2";

TEST_F(CompilationTest, SuccessRunsEveryStepInOrderAndPrintsNothing) {
  platform_.files["prog.kog"] = kAccepted;
  EXPECT_EQ(run(prog_), 0);
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{"read prog.kog", "same prog prog.kog",
                                      "same prog.zevarev.c prog.kog", "hold",
                                      "create prog.zevarev.c", "write prog.zevarev.c",
                                      "close prog.zevarev.c", kGccRun, "delete prog.zevarev.c"}));
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(diagnostics_.str(), "");
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

TEST_F(CompilationTest, RunningOutOfMemoryIsReportedAndWritesNothing) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.createRunsOutOfMemory = true;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: compile: resource exhausted (not enough memory)\n");
  EXPECT_EQ(platform_.log.back(), "create prog.zevarev.c");
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

// The C text may be 64 MiB, or 16 times the source when that is more; a
// longer text is refused before the file names are even looked at, so nothing
// is created or truncated. A comment after the program makes the source
// longer without changing its C text.
TEST_F(CompilationTest, CTextOverTheLimitIsRefusedBeforeAnyFileIsTouched) {
  const std::string deep = deeplyNested(2500);
  const uint64_t cSize = cFileSize("prog.kog", std::get<Program>(parseProgram("prog.kog", deep)));
  ASSERT_GT(cSize, (uint64_t{64} << 20) + 16);
  ASSERT_LT(cSize, uint64_t{80} << 20);
  const uint64_t fits = (cSize + 15) / 16;  // the shortest source whose limit holds the text
  auto padded = [&deep](uint64_t size) {
    return deep + "/*" + std::string(size - deep.size() - 4, 'x') + "*/";
  };
  const std::string limitText = std::to_string(16 * (fits - 1));
  struct Case {
    std::string source;
    std::string report;  // empty when the text is accepted
  };
  const Case cases[] = {
      {kAccepted, ""},
      {deep, "prog.kog: compile: resource exhausted (the C text would have " +
                 std::to_string(cSize) + " bytes; the limit is 67108864)\n"},
      {padded(fits), ""},
      {padded(fits - 1), "prog.kog: compile: resource exhausted (the C text would have " +
                             std::to_string(cSize) + " bytes; the limit is " + limitText + ")\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.files["prog.kog"] = c.source;
    std::ostringstream out;
    const int status =
        compile({"prog.kog", "prog.kog", "prog.zevarev.c"}, platform, out, diagnostics_);
    EXPECT_EQ(status, 1);
    if (c.report.empty()) {
      // Accepted: it goes on to the overwrite check, which stops it here.
      EXPECT_EQ(out.str(), "prog.kog: the executable would overwrite the source file\n");
    } else {
      EXPECT_EQ(out.str(), c.report);
      EXPECT_EQ(platform.log, std::vector<std::string>{"read prog.kog"});
    }
  }
  EXPECT_EQ(diagnostics_.str(), "");
}

TEST_F(CompilationTest, WritesTheRenderedTextAsTheCFile) {
  platform_.files["prog.kog"] = kAccepted;
  run(prog_);
  EXPECT_EQ(platform_.deleted["prog.zevarev.c"], cTextOf("prog.kog", kAccepted));
}

// The prelude includes itself by the name that gcc's __FILE_NAME__ makes of
// the C file's name part; a name that would not come back whole gets the
// prelude with its self-include off, at the same size.
TEST_F(CompilationTest, CFileWhoseNameFileNameCannotGiveBackIsNotSelfIncluding) {
  constexpr std::string_view kOn = "#define ZEVAREV_SELF_INCLUDE 1\n";
  constexpr std::string_view kOff = "#define ZEVAREV_SELF_INCLUDE 0\n";
  const std::string whole = cTextOf("prog.kog", kAccepted);
  struct Case {
    std::string executable;
    bool selfIncluding;
  };
  for (const Case& c : {Case{"prog", true}, Case{"dir\\sub/p r+o-g_1.x", true}, Case{"x\\y", false},
                        Case{"q\"uote", false}, Case{"cr\r", false}, Case{"tab\t", false},
                        Case{"caf\xc3\xa9", false}, Case{"del\x7f", false}}) {
    FakePlatform platform;
    platform.files["prog.kog"] = kAccepted;
    std::ostringstream out;
    std::ostringstream diagnostics;
    const std::string cFile = c.executable + ".zevarev.c";
    compile({"prog.kog", c.executable, cFile}, platform, out, diagnostics);
    const std::string& text = platform.deleted[cFile];
    EXPECT_EQ(text.size(), whole.size()) << c.executable;
    EXPECT_NE(text.find(c.selfIncluding ? kOn : kOff), std::string::npos) << c.executable;
    EXPECT_EQ(text.find(c.selfIncluding ? kOff : kOn), std::string::npos) << c.executable;
  }
}

TEST_F(CompilationTest, MissingSourceIsReportedOnOutputBeforeAnyStage) {
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: openFile: does not exist (No such file or directory)\n");
  EXPECT_EQ(diagnostics_.str(), "");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, SyntaxErrorPrintsOneReportAndWritesNothing) {
  platform_.files["prog.kog"] = kSyntaxError;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(diagnostics_.str(),
            "prog.kog:1:19: error:    \n    unexpected \"}\"\n    expecting name\n"
            "    in call statement\n\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, CheckErrorsArePrintedInListOrderAndNothingIsWritten) {
  platform_.files["prog.kog"] = kCheckErrors;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(diagnostics_.str(),
            "prog.kog:1:1: error:    \n"
            "    State 'main' contains no return statement, it is an infinite loop.\n\n"
            "prog.kog:2:5: error:    \n    State 'walk' not declared.\n\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, ExecutableNamedLikeTheSourceIsRefusedBeforeWriting) {
  platform_.files["prog.kog"] = kAccepted;
  EXPECT_EQ(run({"prog.kog", "prog.kog", "prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the executable would overwrite the source file\n");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
  EXPECT_EQ(platform_.files.size(), 1u);
}

TEST_F(CompilationTest, ExecutableThatIsTheSourceUnderAnotherNameIsRefused) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.sameFiles = {{"./prog.kog", "prog.kog"}};
  EXPECT_EQ(run({"prog.kog", "./prog.kog", "./prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the executable would overwrite the source file\n");
  EXPECT_EQ(platform_.log.back(), "same ./prog.kog prog.kog");
}

TEST_F(CompilationTest, CFileThatIsTheSourceUnderAnotherNameIsRefused) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.sameFiles = {{"prog.zevarev.c", "prog.kog"}};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the C file would overwrite the source file\n");
  EXPECT_EQ(platform_.log.back(), "same prog.zevarev.c prog.kog");
}

TEST_F(CompilationTest, CheckErrorsComeBeforeTheOverwriteCheck) {
  platform_.files["prog.kog"] = kCheckErrors;
  EXPECT_EQ(run({"prog.kog", "prog.kog", "prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(diagnostics_.str(), "");
}

TEST_F(CompilationTest, CFileThatCannotBeCreatedStopsBeforeRendering) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.createFailure =
      IoFailure{"prog.zevarev.c", "openFile", IoFailureKind::InappropriateType, "Is a directory"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.zevarev.c: openFile: inappropriate type (Is a directory)\n");
  EXPECT_EQ(platform_.log.back(), "create prog.zevarev.c");
}

// A write that fails halfway (a full disk) is reported, nothing more is
// written, and the part already written is closed and deleted. The C text of
// 40,000 calls comes in three pieces.
TEST_F(CompilationTest, WriteFailingHalfwayIsReportedAndStopsBeforeGcc) {
  std::string source = "state main {\n";
  for (int i = 0; i < 40000; ++i) source += "call move_left;\n";
  source += "return true; }\n";
  platform_.files["prog.kog"] = source;
  platform_.writeFailure = IoFailure{"prog.zevarev.c", "writeFile",
                                     IoFailureKind::ResourceExhausted, "No space left on device"};
  platform_.writeFailureAt = 1;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(),
            "prog.zevarev.c: writeFile: resource exhausted (No space left on device)\n");
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{
                "read prog.kog", "same prog prog.kog", "same prog.zevarev.c prog.kog", "hold",
                "create prog.zevarev.c", "write prog.zevarev.c", "write prog.zevarev.c",
                "close prog.zevarev.c", "delete prog.zevarev.c"}));
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

// A request to end while the C file is written (Ctrl-C on a large program)
// stops the writing; the part written is closed and deleted, gcc never
// runs, and the program ends as the request asks.
TEST_F(CompilationTest, InterruptionWhileWritingDeletesTheCFileThenEnds) {
  std::string source = "state main {\n";
  for (int i = 0; i < 40000; ++i) source += "call move_left;\n";
  source += "return true; }\n";
  platform_.files["prog.kog"] = source;
  platform_.interruptAfterWrites = 0;
  platform_.interruptSignal = 15;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(platform_.log, (std::vector<std::string>{"read prog.kog", "same prog prog.kog",
                                                     "same prog.zevarev.c prog.kog", "hold",
                                                     "create prog.zevarev.c",
                                                     "write prog.zevarev.c", "close prog.zevarev.c",
                                                     "delete prog.zevarev.c", "end by 15"}));
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

// A request to end that came while a failure stopped the compilation is
// honoured after the failure's report.
TEST_F(CompilationTest, InterruptionDuringAFailureEndsAfterItsReport) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.createFailure =
      IoFailure{"prog.zevarev.c", "openFile", IoFailureKind::InappropriateType, "Is a directory"};
  platform_.interruptedFromTheStart = true;
  run(prog_);
  EXPECT_EQ(out_.str(), "prog.zevarev.c: openFile: inappropriate type (Is a directory)\n");
  EXPECT_EQ(platform_.log.back(), "end by 2");
}

TEST_F(CompilationTest, FailureToCloseTheCFileIsReportedAndStopsBeforeGcc) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.closeFailure = IoFailure{"prog.zevarev.c", "closeFile",
                                     IoFailureKind::ResourceExhausted, "Disk quota exceeded"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.zevarev.c: closeFile: resource exhausted (Disk quota exceeded)\n");
  EXPECT_EQ(platform_.log.back(), "delete prog.zevarev.c");
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

TEST_F(CompilationTest, GccThatCannotBeStartedLeavesNoCFile) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.gccOutcome =
      IoFailure{"gcc", "runProcess", IoFailureKind::NoSuchThing, "No such file or directory"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "gcc: runProcess: does not exist (No such file or directory)\n");
  EXPECT_EQ(platform_.log.back(), "delete prog.zevarev.c");
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));

  // A C file that cannot be deleted either is reported after it.
  out_.str("");
  platform_.deleteFailure =
      IoFailure{std::nullopt, "DeleteFile", IoFailureKind::PermissionDenied, "Permission denied"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(),
            "gcc: runProcess: does not exist (No such file or directory)\n"
            "DeleteFile: permission denied (Permission denied)\n");
}

TEST_F(CompilationTest, GccThatCannotBeWaitedForIsAFailure) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.gccOutcome =
      IoFailure{std::nullopt, "waitForProcess", IoFailureKind::NoSuchThing, "No child processes"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "waitForProcess: does not exist (No child processes)\n");
}

TEST_F(CompilationTest, FailingOrKilledGccStillDeletesTheCFileAndPrintsNothing) {
  for (ProcessEnd end : {ProcessEnd{false, 1}, ProcessEnd{false, 255}, ProcessEnd{true, 9}}) {
    FakePlatform platform;
    platform.files["prog.kog"] = kAccepted;
    platform.gccOutcome = end;
    std::ostringstream out;
    std::ostringstream diagnostics;
    EXPECT_EQ(compile(prog_, platform, out, diagnostics), 1);
    EXPECT_EQ(platform.log.back(), "delete prog.zevarev.c");
    EXPECT_FALSE(platform.files.contains("prog.zevarev.c"));
    EXPECT_EQ(out.str() + diagnostics.str(), "");
  }
}

// Asked to end while gcc ran: the C file goes first, then the program ends as
// the request asks, after the report of a C file it could not delete.
TEST_F(CompilationTest, InterruptionWhileGccRunsDeletesTheCFileThenEnds) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.gccOutcome = ProcessEnd{true, 15, 15};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(std::vector<std::string>(platform_.log.end() - 3, platform_.log.end()),
            (std::vector<std::string>{kGccRun, "delete prog.zevarev.c", "end by 15"}));

  platform_.log.clear();
  platform_.deleteFailure =
      IoFailure{std::nullopt, "DeleteFile", IoFailureKind::PermissionDenied, "Permission denied"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "DeleteFile: permission denied (Permission denied)\n");
  EXPECT_EQ(platform_.log.back(), "end by 15");
}

TEST_F(CompilationTest, CFileThatCannotBeDeletedIsReportedWithoutAName) {
  platform_.files["prog.kog"] = kAccepted;
  platform_.deleteFailure =
      IoFailure{std::nullopt, "DeleteFile", IoFailureKind::PermissionDenied, "Permission denied"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "DeleteFile: permission denied (Permission denied)\n");
}

TEST_F(CompilationTest, NamesBeginningWithADashReachGccAsRelativePaths) {
  platform_.files["-p.kog"] = kAccepted;
  EXPECT_EQ(run({"-p.kog", "-x", "-x.zevarev.c"}), 0);
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{"read -p.kog", "same -x -p.kog", "same -x.zevarev.c -p.kog",
                                      "hold", "create -x.zevarev.c", "write -x.zevarev.c",
                                      "close -x.zevarev.c",
                                      "run gcc ./-x.zevarev.c -o ./-x -Wall -pedantic -ansi -O2",
                                      "delete -x.zevarev.c"}));
}

}  // namespace
}  // namespace dodar
