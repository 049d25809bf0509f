// The whole run for a command line: usage for a refused line, derived names
// handed to the compilation for an accepted one.
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <sstream>

#include "driver/command_line.h"
#include "tests/platform/fake_platform.h"

namespace dodar {
namespace {

// Runs `runDodar` against an in-memory platform and two string streams, then checks the status,
// the text on the streams and the platform's call log. Refused command lines and requests for help
// or version must leave that log empty, so they end before any file is touched. An accepted line
// is followed through the log of its whole compilation.
TEST(RunDodarTest, RefusedCommandLinePrintsUsageOnOutputWithStatusOne) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{}, {"a.kog", "b.kog"}, {"-o", "prog.kog"}}) {
    FakePlatform platform;
    std::ostringstream out;
    std::ostringstream diagnostics;
    EXPECT_EQ(runDodar(arguments, platform, out, diagnostics), 1);
    EXPECT_EQ(out.str(), usageText());
    EXPECT_EQ(diagnostics.str(), "");
    EXPECT_TRUE(platform.log.empty());
  }
}

TEST(RunDodarTest, HelpAndVersionPrintOnOutputWithStatusZeroAndTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    const std::string& text;
  };
  // The help wins over the version, and either over a flawed command line.
  for (const Case& c :
       {Case{{"--help"}, helpText()}, Case{{"-h", "prog.kog"}, helpText()},
        Case{{"--version", "-x", "-h"}, helpText()}, Case{{"--version"}, versionText()},
        Case{{"a.kog", "b.kog", "--version"}, versionText()}}) {
    FakePlatform platform;
    // With the source present, `-h prog.kog` names a file that could be read, so the empty log
    // shows that the help wins before any work starts.
    platform.files["prog.kog"] = "";
    std::ostringstream out;
    std::ostringstream diagnostics;
    EXPECT_EQ(runDodar(c.arguments, platform, out, diagnostics), 0);
    EXPECT_EQ(out.str(), c.text);
    EXPECT_EQ(diagnostics.str(), "");
    EXPECT_TRUE(platform.log.empty());
  }
}

TEST(RunDodarTest, AcceptedCommandLineCompilesTheDerivedNames) {
  FakePlatform platform;
  platform.files["prog.kog"] = "state main { return true; }\n";
  std::ostringstream out;
  std::ostringstream diagnostics;
  EXPECT_EQ(runDodar({"prog.txt", "--out", "app.exe"}, platform, out, diagnostics), 0);
  // The source is read and both output names are compared with it before anything is created,
  // while a clash can still do no harm. `app.exe` gives `app`, and from it `app.zevarev.c`, which
  // is closed before gcc runs on it and deleted afterwards.
  EXPECT_EQ(platform.log,
            (std::vector<std::string>{
                "read prog.kog", "same app prog.kog", "same app.zevarev.c prog.kog", "hold",
                "create app.zevarev.c", "write app.zevarev.c", "close app.zevarev.c",
                "run gcc app.zevarev.c -o app -Wall -pedantic -ansi -O2", "delete app.zevarev.c"}));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace dodar
