// The compilation pipeline with stand-in stages and a fake platform: which
// steps run in which order, what is printed where, and the exit status of
// every outcome.
#include "driver/compilation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>

#include "tests/driver/fake_platform.h"

namespace dodar {
namespace {

// Stand-in stages over a toy language: a source is one word, "syntax" is a
// syntax error, "wrong" has two check errors, anything else is a program
// with one state of that name, rendered as "C(name)" in the three pieces
// "C(", the name and ")". The state's name is a view into the source text,
// so rendering also proves the text is still alive.
Stages fakeStages(std::vector<std::string>& calls) {
  Stages stages;
  stages.parse = [&calls](const std::string& sourceName,
                          std::string_view text) -> std::variant<Program, ParseError> {
    calls.push_back("parse " + sourceName + " " + std::string(text));
    if (text == "syntax") {
      return ParseError(SourcePos(sourceName, 1, 7), Message{MessageKind::SysUnExpect, "\"x\""});
    }
    std::vector<L<StateDecl>> declarations;
    declarations.push_back({SourcePos(sourceName), StateDecl{text, {}}});
    return Program(std::move(declarations));
  };
  stages.check = [&calls](const std::string& sourceName, const Program& program) {
    calls.push_back("check " + sourceName);
    std::vector<ParseError> errors;
    if (program.declarations.front().unL.name == "wrong") {
      errors.emplace_back(SourcePos(sourceName, 2, 5), Message{MessageKind::Message, "first"});
      errors.emplace_back(SourcePos(sourceName, 1, 1), Message{MessageKind::Message, "second"});
    }
    return errors;
  };
  stages.measure = [&calls](std::string_view sourcePath, const Program& program) -> uint64_t {
    calls.push_back("measure " + std::string(sourcePath));
    const std::string_view name = program.declarations.front().unL.name;
    return name.size() + 3;
  };
  stages.render = [&calls](std::string_view sourcePath, const Program& program,
                           const std::function<void(std::string_view)>& emit) {
    calls.push_back("render " + std::string(sourcePath));
    emit("C(");
    emit(program.declarations.front().unL.name);
    emit(")");
  };
  return stages;
}

class CompilationTest : public testing::Test {
 protected:
  int run(const FileNames& names) {
    return compile(names, fakeStages(stageCalls_), platform_, out_, diagnostics_);
  }

  const FileNames prog_{"prog.kog", "prog", "prog.zevarev.c"};
  FakePlatform platform_;
  std::vector<std::string> stageCalls_;
  std::ostringstream out_;
  std::ostringstream diagnostics_;
};

const char* const kGccRun = "run gcc prog.zevarev.c -o prog -Wall -pedantic -ansi -O2";

TEST_F(CompilationTest, SuccessRunsEveryStepInOrderAndPrintsNothing) {
  platform_.files["prog.kog"] = "main";
  EXPECT_EQ(run(prog_), 0);
  EXPECT_EQ(stageCalls_, (std::vector<std::string>{"parse prog.kog main", "check prog.kog",
                                                   "measure prog.kog", "render prog.kog"}));
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{"read prog.kog", "same prog prog.kog",
                                      "same prog.zevarev.c prog.kog", "create prog.zevarev.c",
                                      "write prog.zevarev.c", "write prog.zevarev.c",
                                      "write prog.zevarev.c", "close prog.zevarev.c", kGccRun,
                                      "delete prog.zevarev.c"}));
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(diagnostics_.str(), "");
  EXPECT_FALSE(platform_.files.contains("prog.zevarev.c"));
}

TEST_F(CompilationTest, RunningOutOfMemoryIsReportedAndWritesNothing) {
  platform_.files["prog.kog"] = "main";
  Stages stages = fakeStages(stageCalls_);
  stages.measure = [](std::string_view, const Program&) -> uint64_t { throw std::bad_alloc(); };
  EXPECT_EQ(compile(prog_, stages, platform_, out_, diagnostics_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: compile: resource exhausted (not enough memory)\n");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

// The C text may be 64 MiB, or 16 times the source when that is more; a
// longer text is refused before the file names are even looked at, so nothing
// is created or truncated.
TEST_F(CompilationTest, CTextOverTheLimitIsRefusedBeforeAnyFileIsTouched) {
  struct Case {
    std::string source;
    uint64_t cSize;
    const char* report;
  };
  const std::string large(5 << 20, 'x');  // 16 times this is 80 MiB
  const Case cases[] = {
      {"main", 64 << 20, nullptr},
      {"main", (64 << 20) + 1,
       "prog.kog: compile: resource exhausted (the C text would have 67108865 bytes; the limit "
       "is 67108864)\n"},
      {large, 80 << 20, nullptr},
      {large, (80 << 20) + 1,
       "prog.kog: compile: resource exhausted (the C text would have 83886081 bytes; the limit "
       "is 83886080)\n"},
      {"main", UINT64_MAX,
       "prog.kog: compile: resource exhausted (the C text would have 18446744073709551615 bytes; "
       "the limit is 67108864)\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    platform.files["prog.kog"] = c.source;
    Stages stages = fakeStages(stageCalls_);
    stages.measure = [&c](std::string_view, const Program&) { return c.cSize; };
    stages.render = [](std::string_view, const Program&,
                       const std::function<void(std::string_view)>& emit) { emit("C"); };
    std::ostringstream out;
    const int status = compile({"prog.kog", "prog.kog", "prog.zevarev.c"}, stages, platform, out,
                               diagnostics_);
    if (c.report == nullptr) {
      // Accepted: it goes on to the overwrite check, which stops it here.
      EXPECT_EQ(out.str(), "prog.kog: the executable would overwrite the source file\n");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(out.str(), c.report);
      EXPECT_EQ(platform.log, std::vector<std::string>{"read prog.kog"});
    }
  }
}

TEST_F(CompilationTest, WritesTheRenderedTextAsTheCFile) {
  platform_.files["prog.kog"] = "main";
  platform_.gccOutcome = IoFailure{"gcc", "runProcess", IoFailureKind::NoSuchThing, "x"};
  run(prog_);
  EXPECT_EQ(platform_.files["prog.zevarev.c"], "C(main)");
}

TEST_F(CompilationTest, MissingSourceIsReportedOnOutputBeforeAnyStage) {
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: openFile: does not exist (No such file or directory)\n");
  EXPECT_EQ(diagnostics_.str(), "");
  EXPECT_TRUE(stageCalls_.empty());
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, SyntaxErrorPrintsOneReportAndWritesNothing) {
  platform_.files["prog.kog"] = "syntax";
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(diagnostics_.str(), "prog.kog:1:7: error:    \n    unexpected \"x\"\n\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(stageCalls_, std::vector<std::string>{"parse prog.kog syntax"});
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, CheckErrorsArePrintedInListOrderAndNothingIsWritten) {
  platform_.files["prog.kog"] = "wrong";
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(diagnostics_.str(),
            "prog.kog:2:5: error:    \n    first\n\nprog.kog:1:1: error:    \n    second\n\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(stageCalls_.back(), "check prog.kog");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
}

TEST_F(CompilationTest, ExecutableNamedLikeTheSourceIsRefusedBeforeWriting) {
  platform_.files["prog.kog"] = "main";
  EXPECT_EQ(run({"prog.kog", "prog.kog", "prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the executable would overwrite the source file\n");
  EXPECT_EQ(platform_.log, std::vector<std::string>{"read prog.kog"});
  EXPECT_EQ(platform_.files.size(), 1u);
}

TEST_F(CompilationTest, ExecutableThatIsTheSourceUnderAnotherNameIsRefused) {
  platform_.files["prog.kog"] = "main";
  platform_.sameFiles = {{"./prog.kog", "prog.kog"}};
  EXPECT_EQ(run({"prog.kog", "./prog.kog", "./prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the executable would overwrite the source file\n");
  EXPECT_EQ(platform_.log.back(), "same ./prog.kog prog.kog");
}

TEST_F(CompilationTest, CFileThatIsTheSourceUnderAnotherNameIsRefused) {
  platform_.files["prog.kog"] = "main";
  platform_.sameFiles = {{"prog.zevarev.c", "prog.kog"}};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.kog: the C file would overwrite the source file\n");
  EXPECT_EQ(platform_.log.back(), "same prog.zevarev.c prog.kog");
}

TEST_F(CompilationTest, CheckErrorsComeBeforeTheOverwriteCheck) {
  platform_.files["prog.kog"] = "wrong";
  EXPECT_EQ(run({"prog.kog", "prog.kog", "prog.zevarev.c"}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(diagnostics_.str(), "");
}

TEST_F(CompilationTest, CFileThatCannotBeCreatedStopsBeforeRendering) {
  platform_.files["prog.kog"] = "main";
  platform_.createFailure =
      IoFailure{"prog.zevarev.c", "openFile", IoFailureKind::InappropriateType, "Is a directory"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.zevarev.c: openFile: inappropriate type (Is a directory)\n");
  EXPECT_EQ(platform_.log.back(), "create prog.zevarev.c");
  EXPECT_EQ(stageCalls_.back(), "measure prog.kog");
}

// A write that fails halfway (a full disk) is reported, nothing more is
// written, and the part already written stays where it is.
TEST_F(CompilationTest, WriteFailingHalfwayIsReportedAndStopsBeforeGcc) {
  platform_.files["prog.kog"] = "main";
  platform_.writeFailure = IoFailure{"prog.zevarev.c", "writeFile",
                                     IoFailureKind::ResourceExhausted, "No space left on device"};
  platform_.writeFailureAt = 1;
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(),
            "prog.zevarev.c: writeFile: resource exhausted (No space left on device)\n");
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{"read prog.kog", "same prog prog.kog",
                                      "same prog.zevarev.c prog.kog", "create prog.zevarev.c",
                                      "write prog.zevarev.c", "write prog.zevarev.c"}));
  EXPECT_EQ(platform_.files["prog.zevarev.c"], "C(");
}

TEST_F(CompilationTest, FailureToCloseTheCFileIsReportedAndStopsBeforeGcc) {
  platform_.files["prog.kog"] = "main";
  platform_.closeFailure = IoFailure{"prog.zevarev.c", "closeFile",
                                     IoFailureKind::ResourceExhausted, "Disk quota exceeded"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "prog.zevarev.c: closeFile: resource exhausted (Disk quota exceeded)\n");
  EXPECT_EQ(platform_.log.back(), "close prog.zevarev.c");
}

TEST_F(CompilationTest, GccThatCannotBeStartedLeavesTheCFile) {
  platform_.files["prog.kog"] = "main";
  platform_.gccOutcome =
      IoFailure{"gcc", "runProcess", IoFailureKind::NoSuchThing, "No such file or directory"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "gcc: runProcess: does not exist (No such file or directory)\n");
  EXPECT_EQ(platform_.log.back(), kGccRun);
  EXPECT_TRUE(platform_.files.contains("prog.zevarev.c"));
}

TEST_F(CompilationTest, GccThatCannotBeWaitedForIsAFailure) {
  platform_.files["prog.kog"] = "main";
  platform_.gccOutcome =
      IoFailure{std::nullopt, "waitForProcess", IoFailureKind::NoSuchThing, "No child processes"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "waitForProcess: does not exist (No child processes)\n");
}

TEST_F(CompilationTest, FailingOrKilledGccStillDeletesTheCFileAndPrintsNothing) {
  for (ProcessEnd end : {ProcessEnd{false, 1}, ProcessEnd{false, 255}, ProcessEnd{true, 9}}) {
    FakePlatform platform;
    platform.files["prog.kog"] = "main";
    platform.gccOutcome = end;
    std::ostringstream out;
    std::ostringstream diagnostics;
    EXPECT_EQ(compile(prog_, fakeStages(stageCalls_), platform, out, diagnostics), 1);
    EXPECT_EQ(platform.log.back(), "delete prog.zevarev.c");
    EXPECT_FALSE(platform.files.contains("prog.zevarev.c"));
    EXPECT_EQ(out.str() + diagnostics.str(), "");
  }
}

// Asked to end while gcc ran: the C file goes first, then the program ends as
// the request asks, after the report of a C file it could not delete.
TEST_F(CompilationTest, InterruptionWhileGccRunsDeletesTheCFileThenEnds) {
  platform_.files["prog.kog"] = "main";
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
  platform_.files["prog.kog"] = "main";
  platform_.deleteFailure =
      IoFailure{std::nullopt, "DeleteFile", IoFailureKind::PermissionDenied, "Permission denied"};
  EXPECT_EQ(run(prog_), 1);
  EXPECT_EQ(out_.str(), "DeleteFile: permission denied (Permission denied)\n");
}

TEST_F(CompilationTest, NamesBeginningWithADashReachGccAsRelativePaths) {
  platform_.files["-p.kog"] = "main";
  EXPECT_EQ(run({"-p.kog", "-x", "-x.zevarev.c"}), 0);
  EXPECT_EQ(platform_.log,
            (std::vector<std::string>{"read -p.kog", "same -x -p.kog", "same -x.zevarev.c -p.kog",
                                      "create -x.zevarev.c", "write -x.zevarev.c",
                                      "write -x.zevarev.c", "write -x.zevarev.c",
                                      "close -x.zevarev.c",
                                      "run gcc ./-x.zevarev.c -o ./-x -Wall -pedantic -ansi -O2",
                                      "delete -x.zevarev.c"}));
}

}  // namespace
}  // namespace dodar
