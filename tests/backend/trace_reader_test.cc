// The trace reader on small traces of both versions: the columns of each
// step, the frames with what they returned, runs, reports, the endless
// loop's earlier step, and the traces it refuses.
#include "backend/trace_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace dodar {
namespace {

// README.md's first program.
constexpr std::string_view kProgram =
    "state main {\n"               // 1
    "    call pick_up_left;\n"     // 2
    "    call walk_to_gap;\n"      // 3
    "    call put_down_left;\n"    // 4
    "    return true;\n"           // 5
    "}\n"                          // 6
    "state walk_to_gap {\n"        // 7
    "    call move_right;\n"       // 8
    "    call pick_up_right;\n"    // 9
    "    call if_empty_right;\n"   // 10
    "    then { return true; }\n"  // 11
    "    call put_down_right;\n"   // 12
    "}\n";                         // 13

// Its run on the world "3 1 0", in version 2.
constexpr std::string_view kRun =
    "run 1 size 3 world 3 1 -\n"
    "1 L2 pick_up_left left=3 cell=-\n"
    "2 L3 state walk_to_gap\n"
    "3 L8 move_right pos=1\n"
    "4 L9 pick_up_right right=1 cell=-\n"
    "5 L10 if_empty_right false\n"
    "6 L12 put_down_right right=- cell=1\n"
    "7 L8 move_right pos=2\n"
    "8 L9 pick_up_right\n"
    "9 L10 if_empty_right true\n"
    "return L11 walk_to_gap true\n"
    "10 L4 put_down_left left=- cell=3\n"
    "return L5 main true\n"
    "end 1 world 1 3\n";

/// The trace without its return lines.
std::string withoutReturns(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // `end` is one past the line feed, so the copied piece keeps it. The text must end in a line
    // feed: otherwise `find` gives `npos`, adding 1 wraps to 0, and `at` goes back to the start.
    const size_t end = text.find('\n', at) + 1;
    if (!text.substr(at).starts_with("return ")) out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

Trace read(std::string_view text, std::string_view program = kProgram) {
  std::variant<Trace, std::string> result = readTrace(text, program);
  if (const std::string* error = std::get_if<std::string>(&result)) {
    // A fatal assertion needs a function that returns void, so a refused trace is noted as a
    // non-fatal failure with the reader's own message, and the caller goes on with an empty
    // `Trace`.
    ADD_FAILURE() << *error;
    return {};
  }
  return std::get<Trace>(std::move(result));
}

/// Each frame as "STATE<PARENT@LINE dDEPTH =VALUE", ";" between them.
std::string framesOf(const Trace& t) {
  std::string text;
  for (const TraceFrame& f : t.frames) {
    text += (text.empty() ? "" : "; ") + t.frameStates[f.state] + "<" + std::to_string(f.parent) +
            "@" + std::to_string(f.calledAt) + " d" + std::to_string(f.depth) + " =" +
            (f.returns < 0 ? "?"
             : f.returns   ? "true"
                           : "false");
  }
  return text;
}

/// The frame of each step, " " between them.
std::string stepFrames(const Trace& t) {
  std::string text;
  // The numbers index `frames`. A step that enters a state counts to the frame it opens: in `kRun`
  // step 2 is already in frame 1, and step 10, after the return, is back in frame 0.
  for (const int32_t f : t.frame) text += (text.empty() ? "" : " ") + std::to_string(f);
  return text;
}

TEST(TraceReaderTest, ReadsEachStepsColumns) {
  const Trace t = read("zevarev-trace 2\n" + std::string(kRun));
  // Fatal, because the checks below index single steps of the columns.
  ASSERT_EQ(t.count(), 10u);
  EXPECT_EQ(t.version, 2);
  // Names stand in the order of their first call, and `op` refers to them by index: step 7 calls
  // move_right again and gets 2, as step 3 did.
  EXPECT_EQ(t.names,
            (std::vector<std::string>{"pick_up_left", "walk_to_gap", "move_right", "pick_up_right",
                                      "if_empty_right", "put_down_right", "put_down_left"}));
  EXPECT_EQ(t.isState, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(t.line, (std::vector<int32_t>{2, 3, 8, 9, 10, 12, 8, 9, 10, 4}));
  EXPECT_EQ(t.op, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 2, 3, 4, 6}));
  // The trace writes `pos=` only where the robot moves; the other steps carry the last value on,
  // starting from 0.
  EXPECT_EQ(t.pos, (std::vector<int32_t>{0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
  // An empty gripper is written `-` and read as 0. The left one holds rock 3 from step 1 until
  // step 10 puts it down.
  EXPECT_EQ(t.left, (std::vector<int32_t>{3, 3, 3, 3, 3, 3, 3, 3, 3, 0}));
  // Step 8 also tries to pick up, but its line has no `right=` since cell 2 is empty, so the
  // gripper stays at 0.
  EXPECT_EQ(t.right, (std::vector<int32_t>{0, 0, 0, 1, 1, 0, 0, 0, 0, 0}));
  // -1 marks a step with no answer; the two if_empty_right calls give 0 at step 5 and 1 at step 9.
  EXPECT_EQ(t.result, (std::vector<int8_t>{-1, -1, -1, -1, 0, -1, -1, -1, 1, -1}));
  EXPECT_EQ(t.remembered, std::vector<int8_t>(10, -1));
  // The cells changed, with what they held before: cell 1's rock goes to
  // the right gripper and back, rock 3 from cell 0 to cell 2.
  EXPECT_EQ(t.cellAt, (std::vector<int32_t>{0, kNoCell, kNoCell, 1, kNoCell, 1, kNoCell, kNoCell,
                                            kNoCell, 2}));
  EXPECT_EQ(t.cellBefore[0], 3);
  EXPECT_EQ(t.cellAfter[0], 0);
  EXPECT_EQ(t.cellBefore[3], 1);
  EXPECT_EQ(t.cellAfter[5], 1);
  EXPECT_EQ(t.cellBefore[9], 0);
  EXPECT_EQ(t.cellAfter[9], 3);
  ASSERT_EQ(t.runs.size(), 1u);
  const TraceRun& run = t.runs[0];
  EXPECT_EQ(run.number, 1);
  EXPECT_EQ(run.size, 3);
  EXPECT_EQ(run.cells, (std::vector<int32_t>{3, 1, 0}));
  EXPECT_EQ(run.offset, 1003);
  EXPECT_EQ(run.first, 0);
  EXPECT_EQ(run.count, 10);
  // The end line's world is kept as text, not split into cells as the starting one is.
  EXPECT_EQ(run.end, "1 3");
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.rootFrame, 0);
  EXPECT_TRUE(t.reports.empty());
}

TEST(TraceReaderTest, FramesOfBothVersions) {
  const struct {
    const char* what;
    std::string text;
    std::string_view program;
    // Parents are numbered through the whole trace, not per run: in the third case run 2 opens
    // `main` as frame 3, so its a has parent 3 and its b parent 4. Frames still open when the run
    // breaks off with an error show `=?`.
    std::string frames;
    // Only frames with steps of their own show up: `main` of the third case does nothing but enter
    // a, so 0 and 3 are missing from `1 2 2 4 5`.
    std::string stepFrames;
  } cases[] = {
      {"version 2: each return as the trace says it", "zevarev-trace 2\n" + std::string(kRun),
       kProgram, "main<-1@0 d0 =true; walk_to_gap<0@3 d1 =true", "0 1 1 1 1 1 1 1 1 0"},
      {"version 1: the frames as the program's states say, and no return value",
       "zevarev-trace 1\n" + withoutReturns(kRun), kProgram,
       "main<-1@0 d0 =?; walk_to_gap<0@3 d1 =?", "0 1 1 1 1 1 1 1 1 0"},
      {"a state that returns false; two states returning at once; each run its own main",
       "zevarev-trace 2\n"
       "run 1 size 1 world -\n"
       "1 L2 state a\n"
       "2 L6 state b\n"
       "3 L10 if_empty_left true\n"
       "return L12 b false\n"
       "return L7 a true\n"
       "return L3 main true\n"
       "end 1 world -\n"
       "run 2 size 1 world 4\n"
       "1 L2 state a\n"
       "2 L6 state b\n"
       "error L10 Robot has moved out of signal range.\n",
       "state main {\n    call a;\n    return true;\n}\n"
       "state a {\n    call b;\n    return true;\n}\n"
       "state b {\n    call if_empty_left;\n    then { }\n    return false;\n}\n",
       "main<-1@0 d0 =true; a<0@2 d1 =true; b<1@6 d2 =false; "
       "main<-1@0 d0 =?; a<3@2 d1 =?; b<4@6 d2 =?",
       "1 2 2 4 5"},
      {"a program that does not parse: its calls are found by their words",
       "zevarev-trace 1\nrun 1 size 1 world -\n1 L1 move_right pos=1\nend 1 world -\n",
       "state main { call move_right; return true", "main<-1@0 d0 =?", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Trace t = read(c.text, c.program);
    EXPECT_EQ(framesOf(t), c.frames);
    EXPECT_EQ(stepFrames(t), c.stepFrames);
  }
}

TEST(TraceReaderTest, LinesWrittenOnWindowsReadTheSame) {
  std::string crlf;
  for (const char c : "zevarev-trace 2\n" + std::string(kRun) + "  at line 4: a dump\n") {
    if (c == '\n') crlf += '\r';
    if (c != '\0') crlf += c;
  }
  const Trace t = read(crlf);
  EXPECT_EQ(t.count(), 10u);
  EXPECT_EQ(t.cellAt[9], 2);
  EXPECT_EQ(framesOf(t), "main<-1@0 d0 =true; walk_to_gap<0@3 d1 =true");
  // A carriage return left on the line would show up at the end of this text.
  EXPECT_EQ(t.runs[0].end, "1 3");
  EXPECT_EQ(t.reports, std::vector<std::string>{"  at line 4: a dump"});
}

TEST(TraceReaderTest, KeepsWhatTheRunWroteBesideTheTrace) {
  const Trace t = read(
      "zevarev-trace 2\n"
      "run 1 size 1 world 5\n"
      "1 L2 pick_up_left left=5 cell=-\n"
      "  at line 3: the robot\n"
      "error L8 Robot has moved out of signal range.\n"
      "\n"
      "Error on line 8: Robot has moved out of signal range.\n"
      "Input error: expected cell 1 of world 2, found end of input\n");
  EXPECT_EQ(t.reports, (std::vector<std::string>{
                           "  at line 3: the robot", "",
                           "Error on line 8: Robot has moved out of signal range.",
                           "Input error: expected cell 1 of world 2, found end of input"}));
  ASSERT_TRUE(t.runs[0].error);
  EXPECT_EQ(t.runs[0].error->line, 8);
  EXPECT_EQ(t.runs[0].error->message, "Robot has moved out of signal range.");
  // The error line holds just a line number and a message, so the kind has to come from the
  // message's wording.
  EXPECT_EQ(t.runs[0].error->kind, DiagnosticKind::OutOfSignalRange);
  EXPECT_EQ(t.runs[0].count, 1);
}

TEST(TraceReaderTest, AnEndlessLoopNamesTheStepItRepeats) {
  // Walks right and back for ever; the run stops at call 6, where all is as
  // before call 4, which the watch kept. With the robot elsewhere at call
  // 6, no call kept is the same.
  constexpr std::string_view program =
      "state main {\n    call move_right;\n    call move_left;\n}\n";
  // Builds the trace with a chosen fifth step; the argument has to bring its own line feed, as the
  // sixth step's line follows at once.
  const auto loop = [](std::string_view fifth) {
    return "zevarev-trace 2\nrun 1 size 2 world - -\n"
           "1 L2 move_right pos=1\n2 L3 move_left pos=0\n3 L2 move_right pos=1\n"
           "4 L3 move_left pos=0\n" +
           std::string(fifth) +
           "6 L3 move_left\n"
           "error L3 Robot is caught in an endless loop.\n";
  };
  // Before step 6 the robot is at 1, as it was before step 4. Step 2 began there as well, but the
  // expected number is that of the kept call.
  EXPECT_EQ(read(loop("5 L2 move_right pos=1\n"), program).runs[0].repeats, 4);
  EXPECT_EQ(read(loop("5 L2 move_right pos=2\n"), program).runs[0].repeats, 0);
}

TEST(TraceReaderTest, RefusesWhatIsNoTraceOfTheProgram) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "This is not a trace: its first line is not \"zevarev-trace 1\"."},
      {"zevarev-trace 3\nrun 1 size 1 world -\n",
       "This is not a trace: its first line is not \"zevarev-trace 1\"."},
      {"zevarev-trace 2\nrun 1 size 3 world 3 1 -\n1 L2 pick_up_left left=3 cell=-\n2 L4 state walk_to_gap\n",
       "This trace is not of the program in the editor: its step 2 of run 1 calls walk_to_gap on line 4, "
       "where the program has no such call."},
      {"zevarev-trace 1\nrun 7 size 1 world -\n1 L99 move_right pos=1\n",
       "This trace is not of the program in the editor: its step 1 of run 7 calls move_right on line 99, "
       "where the program has no such call."},
      {"zevarev-trace 2\nrun 2 size 50000001 world\n",
       "Its run 2 has a world of 50000001 cells; the page shows worlds of up to 50,000,000."},
  };
  for (const auto& c : cases) {
    const std::variant<Trace, std::string> result = readTrace(c.text, kProgram);
    // `std::get` throws on the wrong alternative, so this check has to stop the test first.
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
    EXPECT_EQ(std::get<std::string>(result), c.error);
  }
}

}  // namespace
}  // namespace dodar
