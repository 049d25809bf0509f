// Command-line parsing, acceptance and the usage text.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dodar {
namespace {

using Args = std::vector<std::string>;

// One row of the table below, filled by position. The five members share one type, so swapping two
// lists in a row still compiles and shows up just as a failing comparison.
struct ParseCase {
  Args arguments;
  Args outputs;
  Args files;
  // Holds the argument as it was typed, value included: `--outputx=y` is expected back whole, not
  // cut at the "=".
  Args unrecognised;
  // Options whose value is missing because the command line ended, in the spelling that was used:
  // `--out` as last argument is expected as "--out", not as the full option name.
  Args errors;
};

// Adds no state to the gtest base; it exists so that each ParseCase of the table runs as a test of
// its own.
class ParseArgumentsTest : public testing::TestWithParam<ParseCase> {};

// Whole lists are compared, so order and repeats count: `-o x -o x` must give the outputs {"x",
// "x"}. Parsing just sorts the arguments; refusing the second output is left to acceptArguments.
TEST_P(ParseArgumentsTest, SortsEveryArgumentByItsRole) {
  const ParseCase& c = GetParam();
  const ParsedArguments parsed = parseArguments(c.arguments);
  EXPECT_EQ(parsed.outputs, c.outputs);
  EXPECT_EQ(parsed.files, c.files);
  EXPECT_EQ(parsed.unrecognised, c.unrecognised);
  EXPECT_EQ(parsed.errors, c.errors);
}

// The rows come in near pairs that fix a boundary. `--o=app` is an output because "o" is a prefix
// of "output", while `--outputx=y` runs past that name and is unrecognised. In `-o prog.kog` the
// option takes the sole argument as its value, so the list of files stays empty. `-vo` is kept as
// one unknown option: the "o" in it is not looked for, and the following `a.kog` remains a file.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseArgumentsTest,
    testing::Values(ParseCase{{}, {}, {}, {}, {}},
                    ParseCase{{"prog.kog", "-o", "app"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"-oapp", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--output=app", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--output", "app", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    // Any prefix of "output" names the option, the empty one included.
                    ParseCase{{"--out", "app", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--o=app", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--=app", "prog.kog"}, {"app"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--outputx=y", "a.kog"}, {}, {"a.kog"}, {"--outputx=y"}, {}},
                    ParseCase{{"--outputs", "a.kog"}, {}, {"a.kog"}, {"--outputs"}, {}},
                    ParseCase{{"--verbose", "a.kog"}, {}, {"a.kog"}, {"--verbose"}, {}},
                    // "=" present gives the value even when it is empty.
                    ParseCase{{"--output=", "a.kog"}, {""}, {"a.kog"}, {}, {}},
                    ParseCase{{"--output==x"}, {"=x"}, {}, {}, {}},
                    // A value is taken from the next argument whatever it looks like.
                    ParseCase{{"-o", "-x", "prog.kog"}, {"-x"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"--output", "--", "prog.kog"}, {"--"}, {"prog.kog"}, {}, {}},
                    ParseCase{{"-o", "", "prog.kog"}, {""}, {"prog.kog"}, {}, {}},
                    ParseCase{{"-o", "prog.kog"}, {"prog.kog"}, {}, {}, {}},
                    ParseCase{{"a.kog", "-o"}, {}, {"a.kog"}, {}, {"-o"}},
                    ParseCase{{"a.kog", "--out"}, {}, {"a.kog"}, {}, {"--out"}},
                    ParseCase{{"-v", "a.kog"}, {}, {"a.kog"}, {"-v"}, {}},
                    ParseCase{{"-vo", "a.kog"}, {}, {"a.kog"}, {"-vo"}, {}},
                    ParseCase{{"-o", "x", "-o", "x", "a.kog"}, {"x", "x"}, {"a.kog"}, {}, {}},
                    // "--" ends the options; "-" alone and "" are files.
                    ParseCase{{"--", "-p.kog", "-o", "--"}, {}, {"-p.kog", "-o", "--"}, {}, {}},
                    ParseCase{{"-o", "a", "--"}, {"a"}, {}, {}, {}},
                    ParseCase{{"-", ""}, {}, {"-", ""}, {}, {}},
                    ParseCase{{"a.kog", "b.kog"}, {}, {"a.kog", "b.kog"}, {}, {}}));

// Both results are asserted before use, since acceptArguments returns an optional that is empty on
// refusal.
TEST(AcceptArgumentsTest, AcceptsOneFileWithAtMostOneOutput) {
  std::optional<Invocation> plain = acceptArguments(parseArguments({"prog.kog"}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->file, "prog.kog");
  EXPECT_FALSE(plain->output);

  // The empty string is a given output and "-" is a plain file name here, so neither causes a
  // refusal at this stage.
  std::optional<Invocation> withOutput = acceptArguments(parseArguments({"-o", "", "-"}));
  ASSERT_TRUE(withOutput);
  EXPECT_EQ(withOutput->file, "-");
  // An optional without a value never equals "", so this also proves that the output is present,
  // unlike the one of the first command line.
  EXPECT_EQ(withOutput->output, "");
}

// Compiling is the action when no other is named. Repeating `--run` is harmless, whereas `--run`
// together with `--check` is among the refused lines of the next test. In `-o --run p` the word
// `--run` is the output's name, so the action stays kCompile.
TEST(AcceptArgumentsTest, RunAndCheckAreActionsOfTheirOwn) {
  const struct {
    Args arguments;
    Action action;
    std::string file;
  } cases[] = {
      {{"prog.kog"}, Action::kCompile, "prog.kog"},
      {{"--run", "prog.kog"}, Action::kRun, "prog.kog"},
      {{"prog.kog", "--check"}, Action::kCheck, "prog.kog"},
      {{"--run", "--run", "p"}, Action::kRun, "p"},
      // After "--" every argument is a file, one that looks like an option too.
      {{"--check", "--", "-p.kog"}, Action::kCheck, "-p.kog"},
      {{"--", "--run"}, Action::kCompile, "--run"},
      {{"-o", "--run", "p"}, Action::kCompile, "p"},
  };
  // The failure messages print the arguments, as the line numbers are the same for each case. A
  // refused case ends the test at the ASSERT, because its invocation could not be read.
  for (const auto& c : cases) {
    const std::optional<Invocation> invocation = acceptArguments(parseArguments(c.arguments));
    ASSERT_TRUE(invocation) << testing::PrintToString(c.arguments);
    EXPECT_EQ(invocation->action, c.action) << testing::PrintToString(c.arguments);
    EXPECT_EQ(invocation->file, c.file) << testing::PrintToString(c.arguments);
  }
}

// Parsing itself does not fail on these lines; it records what it finds, and acceptArguments
// answers with an empty optional.
TEST(AcceptArgumentsTest, RefusesEveryFlawedCommandLine) {
  // Several rows differ from an accepted line in one point. `-o prog.kog` leaves no source file,
  // since the name was taken as the output. `--ru` shows that `--run` may not be shortened the way
  // `--output` may, and `--run=1` that it takes no value.
  const std::vector<Args> refused = {
      {},
      {"a.kog", "b.kog"},
      {"-o", "x", "-o", "x", "a.kog"},
      {"a.kog", "-o"},
      {"-v", "a.kog"},
      {"--outputx=y", "a.kog"},
      {"-o", "prog.kog"},
      {"--"},
      // Running or checking writes no executable, and is one action.
      {"--run", "-o", "x", "a.kog"},
      {"--check", "--output=x", "a.kog"},
      {"--run", "--check", "a.kog"},
      {"--ru", "a.kog"},
      {"--run=1", "a.kog"},
      {"--run"},
      // Only a run writes a trace, to one file with a name.
      {"--check", "--trace=t", "a.kog"},
      {"--trace=t", "a.kog"},
      {"--run", "--trace=", "a.kog"},
      {"--run", "--trace=t", "--trace=u", "a.kog"},
      {"--lsp", "--trace=t"},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run names each line that was wrongly
  // accepted.
  for (const Args& arguments : refused) {
    EXPECT_FALSE(acceptArguments(parseArguments(arguments)))
        << "accepted: " << testing::PrintToString(arguments);
  }
}

// The trace's name may be the following argument and is kept whole, space included. Without the
// option traceFile has no value, which differs from the empty name that `--trace=` gives and that
// is refused above.
TEST(AcceptArgumentsTest, RunTakesAFileForItsTrace) {
  const std::optional<Invocation> run =
      acceptArguments(parseArguments({"--run", "--trace", "a b.trace", "a.kog"}));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->traceFile, "a b.trace");
  EXPECT_FALSE(acceptArguments(parseArguments({"--run", "a.kog"}))->traceFile);
}

// Covers the actions built on cases, worlds and proofs: first command lines that are accepted,
// with the fields they fill, then refused ones that break the same rules.
TEST(AcceptArgumentsTest, CasesActionsTakeTheirOwnArguments) {
  // `-cases` is the value of `--test` in spite of its dash, and `-b.kog` is a program because it
  // follows `--`. The programs keep their order although options stand between them.
  const std::optional<Invocation> test = acceptArguments(parseArguments(
      {"a.kog", "--test", "-cases", "--format=junit", "--max-calls=5", "--", "-b.kog"}));
  ASSERT_TRUE(test);
  EXPECT_EQ(test->action, Action::kTest);
  EXPECT_EQ(test->casesFile, "-cases");
  EXPECT_EQ(test->programs, (Args{"a.kog", "-b.kog"}));
  EXPECT_EQ(test->format, "junit");
  EXPECT_EQ(test->maxCalls, 5u);

  // An option that was not given leaves no value, so a caller can tell it from an empty one.
  EXPECT_EQ(test->playground, std::nullopt);

  // The playground needs the html format: the refused lines below include it with json, with no
  // format and without `--test`.
  const std::optional<Invocation> page =
      acceptArguments(parseArguments({"--test=c", "--format", "html", "--playground",
                                      "file:///p/zevarev-playground.html", "a.kog"}));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->format, "html");
  EXPECT_EQ(page->playground, "file:///p/zevarev-playground.html");

  // With `--world` the action becomes kCaseWorld, though `--test` is still needed to name the
  // cases. No program may be given: `--world w a.kog` is refused below.
  const std::optional<Invocation> world =
      acceptArguments(parseArguments({"--world", "two rocks", "--test=c.txt"}));
  ASSERT_TRUE(world);
  EXPECT_EQ(world->action, Action::kCaseWorld);
  EXPECT_EQ(world->world, "two rocks");
  EXPECT_EQ(world->casesFile, "c.txt");

  // A single source goes into `file` here, while the actions that take several use `programs`.
  // maxCalls is 0 when the option is absent; since `--max-calls=0` is refused, 0 cannot be
  // mistaken for a limit somebody asked for.
  const std::optional<Invocation> make =
      acceptArguments(parseArguments({"--make-cases", "model.kog"}));
  ASSERT_TRUE(make);
  EXPECT_EQ(make->action, Action::kMakeCases);
  EXPECT_EQ(make->file, "model.kog");
  EXPECT_EQ(make->maxCalls, 0u);
  EXPECT_FALSE(make->hints);
  // Hints may be combined with making cases, but the refused lines show that `--test` and
  // `--prove` do not take them.
  const std::optional<Invocation> hinted =
      acceptArguments(parseArguments({"--hints", "--make-cases", "model.kog"}));
  ASSERT_TRUE(hinted);
  EXPECT_EQ(hinted->action, Action::kMakeCases);
  EXPECT_TRUE(hinted->hints);

  // `--compare-robot` is accepted because `--model` is there as well; without a model it is
  // refused below. For `--follow-links` this checks just that it may stand beside `--prove`.
  const std::optional<Invocation> prove = acceptArguments(parseArguments(
      {"--prove=9", "--model", "m.kog", "--compare-robot", "--follow-links", "a.kog", "b.kog"}));
  ASSERT_TRUE(prove);
  EXPECT_EQ(prove->action, Action::kProve);
  EXPECT_EQ(prove->proveCells, 9);  // out of range: the proof itself says so
  EXPECT_EQ(prove->model, "m.kog");
  EXPECT_TRUE(prove->compareRobot);
  EXPECT_EQ(prove->programs, (Args{"a.kog", "b.kog"}));

  // Lies on the accepted side of the upper limit. The refused 9999999999999999999 would fit an
  // unsigned 64-bit number, so the limit is stricter than that type's range.
  const std::optional<Invocation> run =
      acceptArguments(parseArguments({"--run", "--max-calls", "18446744", "p.kog"}));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->maxCalls, 18446744u);

  // Repeating an option that takes a value is refused even when both values agree, as in
  // `--format=text --format=text`. A call limit must be plain digits above zero, so `-1`, `1e6`
  // and the empty text fail. `--prove=x` fails here because it is no number, while the 9 above is
  // accepted and left for the proof to judge.
  const std::vector<Args> refused = {
      {"--test", "c.txt"},
      {"--test"},
      {"--test", "c", "--test", "c", "a.kog"},
      {"--test", "c", "--run", "a.kog"},
      {"--test", "c", "-o", "x", "a.kog"},
      {"--test", "c", "--format=xml", "a.kog"},
      {"--test", "c", "--format=text", "--format=text", "a.kog"},
      {"--test", "c", "--world", "w", "a.kog"},
      {"--format=json", "a.kog"},
      {"--test", "c", "--playground=p.html", "a.kog"},
      {"--test", "c", "--format=json", "--playground=p.html", "a.kog"},
      {"--test", "c", "--format=html", "--playground=", "a.kog"},
      {"--test", "c", "--format=html", "--playground=p", "--playground=p", "a.kog"},
      {"--playground=p.html", "a.kog"},
      {"--lsp", "--playground=p.html"},
      {"--world", "w", "a.kog"},
      {"--check", "--max-calls=5", "a.kog"},
      {"--max-calls=5", "a.kog"},
      {"--run", "--max-calls=0", "a.kog"},
      {"--run", "--max-calls=-1", "a.kog"},
      {"--run", "--max-calls=1e6", "a.kog"},
      {"--run", "--max-calls=", "a.kog"},
      {"--run", "--max-calls=9999999999999999999", "a.kog"},
      {"--make-cases", "a.kog", "b.kog"},
      {"--make-cases", "--check", "a.kog"},
      {"--make-case", "a.kog"},
      {"--hints", "--test", "c", "a.kog"},
      {"--prove=3"},
      {"--prove=x", "a.kog"},
      {"--prove=", "a.kog"},
      {"--prove=3", "--prove=3", "a.kog"},
      {"--prove=3", "--test", "c", "a.kog"},
      {"--prove=3", "--compare-robot", "a.kog"},
      {"--model=m.kog", "a.kog"},
      {"--test", "c", "--model=m.kog", "a.kog"},
      {"--prove=3", "--hints", "a.kog"},
  };
  for (const Args& arguments : refused) {
    EXPECT_FALSE(acceptArguments(parseArguments(arguments)))
        << "accepted: " << testing::PrintToString(arguments);
  }
}

// Help and version are flags of the parsed arguments, so they are tested without acceptArguments.
TEST(ParseArgumentsTest, HelpAndVersionAreMatchedWholeOutsideOptionValues) {
  // Neither flag stops the parsing: `-h` is still seen after `--version`, and the unknown `-x`
  // between them is still recorded.
  const ParsedArguments both = parseArguments({"a.kog", "--version", "-x", "-h"});
  EXPECT_TRUE(both.help);
  EXPECT_TRUE(both.version);
  EXPECT_EQ(both.unrecognised, Args{"-x"});
  EXPECT_TRUE(parseArguments({"--help"}).help);

  // As the output's value or after "--" they are names; abbreviated or with
  // more text they are unknown options, and "--he" is no prefix of "output".
  for (const Args& arguments : std::vector<Args>{{"-o", "--help"},
                                                 {"--output", "--version"},
                                                 {"--", "-h", "--version"},
                                                 {"--he", "--vers", "-hx", "--help=1", "-H"}}) {
    // One expectation covers both flags, as none of these lines may set either of them.
    const ParsedArguments parsed = parseArguments(arguments);
    EXPECT_FALSE(parsed.help || parsed.version) << testing::PrintToString(arguments);
  }
  // The five near misses come back whole and in order, so `-hx` is not split into `-h` and an "x".
  EXPECT_EQ(parseArguments({"--he", "--vers", "-hx", "--help=1", "-H"}).unrecognised,
            (Args{"--he", "--vers", "-hx", "--help=1", "-H"}));
}

TEST(VersionTextTest, IsTheNameAndAThreePartVersion) {
  const std::string& text = versionText();
  // Must hold before the text is cut below: substr throws when its start lies beyond the end of
  // the string.
  ASSERT_TRUE(text.starts_with("dodar ")) << text;
  int dots = 0;
  // Skips the 6 characters of "dodar " and drops the final newline, hence 7 fewer than the size.
  // For "dodar 1.2.3\n", 12 characters long, it takes 5 from index 6: "1.2.3".
  for (char c : text.substr(6, text.size() - 7)) {
    if (c == '.') {
      ++dots;
    } else {
      EXPECT_TRUE(c >= '0' && c <= '9') << text;
    }
  }
  // Two dots separate three parts; the loop has already required each other character to be a
  // digit.
  EXPECT_EQ(dots, 2) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
}

// Compares the complete text, spacing included, so adding, rewording or realigning an option means
// changing this string too. `--help` and `--version` are not part of it; the help text adds them.
TEST(UsageTextTest, IsOneLineForEachOption) {
  EXPECT_EQ(
      usageText(),
      "Usage: dodar FILE.kog [OPTIONS]\n"
      "       dodar --lsp\n"
      "  -o FILE  --output=FILE  Executable file to generate\n"
      "           --run          Run the program on standard input, without gcc\n"
      "           --check        Only check the program\n"
      "           --test=CASES   Check FILE.kog, and any further files, on the cases of CASES\n"
      "           --format=F     With --test: report as text, json, junit, html, gradescope or prairielearn\n"
      "           --playground=URL With --format=html: open failures in the playground page at URL\n"
      "           --exercise=NAME With --test of a pack: check on that exercise's cases\n"
      "           --world=NAME   With --test and no file: print that case's world\n"
      "           --make-cases   Write cases for the worlds on standard input\n"
      "           --prove=N      Check FILE.kog, and any further files, on every world of 1 to N cells\n"
      "           --model=MODEL  With --prove: compare each run with MODEL's\n"
      "           --compare-robot With --model: compare the robot and its grippers too\n"
      "           --max-calls=N  Stop a run after N calls (--test: 100000000)\n"
      "           --trace=FILE   With --run: write the step trace to FILE, for the playground\n"
      "           --hints        After each report, a hint on what to do about it\n"
      "           --follow-links With --test: read programs that are symbolic links too\n"
      "           --lsp          Serve editors as a language server on standard input\n");
}

// Built on usageText() instead of a second copy, so a changed usage line needs no change here. The
// spaces inside the searched strings pin the columns in which the two options are printed.
TEST(HelpTextTest, IsTheUsageThenTheTextOptionsExamplesAndTheManual) {
  const std::string& text = helpText();
  ASSERT_TRUE(text.starts_with(usageText())) << text;
  EXPECT_NE(text.find("  -h       --help "), std::string::npos) << text;
  EXPECT_NE(text.find("           --version "), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n\nSee man dodar.\n")) << text;
}

// Each example of the help is a command line that dodar accepts, for the way
// of running it stands for; there is one for each way.
TEST(HelpTextTest, EveryExampleIsAcceptedAndEachWayOfRunningHasOne) {
  const std::string& text = helpText();
  // The examples run from the line after this heading up to the first empty line.
  const size_t start = text.find("Examples:\n");
  ASSERT_NE(start, std::string::npos) << text;
  std::vector<Action> shown;
  size_t at = start + std::string("Examples:\n").size();
  // A newline found right at `at` means an empty line, which ends the loop. If no newline is left,
  // find returns npos, the loop is entered once more and the assertion in it fails, so a missing
  // empty line cannot run past the text.
  for (size_t end; (end = text.find('\n', at)) != at; at = end + 1) {
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(at, end - at);
    ASSERT_TRUE(line.starts_with("  dodar ")) << line;
    // The command stands before the two spaces that start its description.
    const std::string command = line.substr(8, line.find("  ", 8) - 8);
    Args arguments;
    bool redirected = false;
    for (size_t word = 0; word < command.size();) {
      // After the last word find returns npos, which min turns into the command's length; `word`
      // then becomes one more than that and the loop ends.
      const size_t space = std::min(command.find(' ', word), command.size());
      const std::string argument = command.substr(word, space - word);
      // Stays true once "<" was seen, because the redirection and the file after it are for the
      // shell and never reach dodar. `--run p.kog < w` thus gives the arguments {"--run",
      // "p.kog"}.
      redirected = redirected || argument == "<";
      if (!redirected) arguments.push_back(argument);
      word = space + 1;
    }
    const std::optional<Invocation> accepted = acceptArguments(parseArguments(arguments));
    ASSERT_TRUE(accepted.has_value()) << line;
    shown.push_back(accepted->action);
    if (command.find("--hints") != std::string::npos) {
      EXPECT_TRUE(accepted->hints) << line;
    }
  }
  // The order counts as well as the set: an example that is added or moved in the help must be
  // added or moved in this list.
  EXPECT_EQ(shown, (std::vector<Action>{Action::kCompile, Action::kRun, Action::kCheck,
                                        Action::kTest, Action::kProve, Action::kLsp}));
}

// Alone, `--lsp` gives an invocation with an empty file name, as the server is started without a
// source.
TEST(AcceptArgumentsTest, LanguageServerStandsAlone) {
  const std::optional<Invocation> accepted = acceptArguments(parseArguments({"--lsp"}));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->action, Action::kLsp);
  EXPECT_EQ(accepted->file, "");
  // Each row adds one thing to `--lsp`, be it a file, another action or an option. In `--lsp --
  // --lsp` the second one is a file name, so it is refused like `prog.kog`.
  for (const std::vector<std::string>& line :
       std::vector<std::vector<std::string>>{{"--lsp", "prog.kog"},
                                             {"--lsp", "--check"},
                                             {"--run", "--lsp"},
                                             {"--lsp", "-o", "x"},
                                             {"--lsp", "-x"},
                                             {"--lsp", "--", "--lsp"},
                                             {"--lsp", "--hints"},
                                             {"--lsp", "--max-calls=5"},
                                             {"--lsp", "--test", "c"}}) {
    // The message shows the second argument, so a row added here needs at least two.
    EXPECT_FALSE(acceptArguments(parseArguments(line)).has_value()) << line[1];
  }
}

}  // namespace
}  // namespace dodar
