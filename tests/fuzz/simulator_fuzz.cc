// Fuzz target for the generated simulators: the first byte of an input picks
// one of a fixed set of robot programs, the other bytes are its standard
// input. Each program's C file, exactly as dodar generates it, is compiled
// with the sanitizers and linked in (see simulator_shim.h for how a
// simulator is made to run again and again in one process).
//
// A run may end by returning from the simulator's main, which must give
// status 0, or through exit, which must give status 1 (an error report).
// Everything else it may do wrong, such as touching memory outside its strip
// or an integer overflow, the sanitizers catch.
//
// Every input is also run through dodar's interpreter (the runtime as
// `dodar --run` hosts it, compiled with the same shim), on the robot's
// program as dodar translates it. The first byte also sets the trace, for
// inputs of at most kTracedInputs bytes (a trace of a long run costs the
// sanitizers minutes): on when the byte divided by the number of robots is
// odd. Both runs must end the same way and write the same bytes on
// standard output and standard error.
//
// Endless loops are checked against a model of the rule kept here: every
// call shows its configuration first (simulator_shim.h), the model keeps a
// full copy of the one at calls 1, 2, 4, 8, ... and compares each call's
// with it, strip cell by cell. A run that the simulator stops as an endless
// loop must have repeated the kept configuration exactly at that call, and
// a run that repeats it must be stopped right there.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backend/robot_code.h"
#include "checker/checker.h"
#include "frontend/parser.h"
#include "runtime/interpreter.h"

extern "C" {
// Bounds of the simulators' variables, defined by the linker.
extern unsigned char __start_zevarev_bss[], __stop_zevarev_bss[];
extern unsigned char __start_zevarev_data[], __stop_zevarev_data[];

#define ZEVAREV_ROBOT(entry, name, source) int entry(int argc, char** argv);
#include "robots.inc"
#undef ZEVAREV_ROBOT

// The interpreter, compiled with the shim (see CMakeLists.txt).
int zevarev_fuzz_interpret(const struct zevarev_program* program);
}

namespace {

struct Robot {
  const char* name;
  int (*main)(int argc, char** argv);
  const char* source;
};

const Robot kRobots[] = {
#define ZEVAREV_ROBOT(entry, name, source) {name, entry, source},
#include "robots.inc"
#undef ZEVAREV_ROBOT
};

constexpr size_t kRobotCount = sizeof kRobots / sizeof kRobots[0];
constexpr size_t kTracedInputs = 256;
/// Inputs whose simulator makes more calls than this are not run again
/// through the interpreter: each call costs the loop model's bookkeeping, and
/// a bubble sort of a thousand rocks would take a sanitizer build half a
/// minute twice over.
constexpr uint64_t kInterpretedCalls = 2'000'000;
/// Calls made by the current input's runs, over all its worlds.
uint64_t inputCalls = 0;

/// The largest strip a run may allocate; a larger request fails as if the
/// machine had no more memory, which the simulator must report.
constexpr size_t kStripLimit = size_t{64} << 20;

jmp_buf exitJump;
bool running = false;
int exitStatus = 0;
std::vector<void*> liveBlocks;

/// A run's configuration at a call, copied whole.
struct Configuration {
  int place = 0;
  int lastResult = 0;
  int pos = 0;
  int grippers[2] = {0, 0};
  int remembered = 0;
  std::vector<int> waiting;
  std::vector<int> strip;
};

/// Whether a and b agree in everything but the strip.
bool sameApartFromStrip(const Configuration& a, const Configuration& b) {
  return a.place == b.place && a.lastResult == b.lastResult && a.pos == b.pos &&
         a.grippers[0] == b.grippers[0] && a.grippers[1] == b.grippers[1] &&
         a.remembered == b.remembered && a.waiting == b.waiting;
}

/// The model of the endless-loop rule for the current run.
struct LoopModel {
  int run = 0;
  uint64_t calls = 0;
  bool kept = false;
  Configuration keptConfiguration;
  /// The configuration of the current call, its strip still the simulator's.
  Configuration now;
  const int* strip = nullptr;
  size_t stripSize = 0;
  /// Set at the call whose configuration equals the kept one: the simulator
  /// must stop there with the endless-loop report.
  bool repeatSeen = false;
  /// Set when the report reached standard error.
  bool reported = false;
  std::string errTail;
};

LoopModel model;

[[noreturn]] void violated(const char* what, const Robot& robot, int status) {
  fprintf(stderr, "simulator invariant violated: %s (robot %s, status %d)\n", what, robot.name,
          status);
  abort();
}

/// The simulators' variables as they were before the first run. The sections
/// also hold the address sanitizer's red zones between the variables, so they
/// are copied by code that the sanitizer does not check, and byte by byte
/// through volatile pointers so that no intercepted memcpy is called.
struct Section {
  unsigned char* begin;
  unsigned char* end;
  std::vector<unsigned char> initial;
};

__attribute__((no_sanitize("address"))) void copyBytes(volatile unsigned char* to,
                                                       const volatile unsigned char* from,
                                                       size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
}

std::vector<Section>& sections() {
  static std::vector<Section> all = [] {
    std::vector<Section> taken{{__start_zevarev_bss, __stop_zevarev_bss, {}},
                               {__start_zevarev_data, __stop_zevarev_data, {}}};
    for (Section& section : taken) {
      section.initial.resize(static_cast<size_t>(section.end - section.begin));
      copyBytes(section.initial.data(), section.begin, section.initial.size());
    }
    return taken;
  }();
  return all;
}

void restoreSections() {
  for (Section& section : sections()) {
    copyBytes(section.begin, section.initial.data(), section.initial.size());
  }
}

struct InputCookie {
  const uint8_t* data;
  size_t size;
  size_t at;
};

ssize_t readInput(void* cookie, char* buffer, size_t size) {
  auto* input = static_cast<InputCookie*>(cookie);
  const size_t count = std::min(size, input->size - input->at);
  memcpy(buffer, input->data + input->at, count);
  input->at += count;
  return static_cast<ssize_t>(count);
}

/// Standard output of a run, kept.
ssize_t keepOutput(void* cookie, const char* data, size_t size) {
  static_cast<std::string*>(cookie)->append(data, size);
  return static_cast<ssize_t>(size);
}

constexpr std::string_view kLoopReport = "Robot is caught in an endless loop.";

/// Standard error of a run: kept, and watched for the loop report.
ssize_t watchErrors(void* cookie, const char* data, size_t size) {
  static_cast<std::string*>(cookie)->append(data, size);
  model.errTail.append(data, size);
  if (model.errTail.find(kLoopReport) != std::string::npos) model.reported = true;
  if (model.errTail.size() > kLoopReport.size()) {
    model.errTail.erase(0, model.errTail.size() - kLoopReport.size());
  }
  return static_cast<ssize_t>(size);
}

/// How a run ended and what it wrote.
struct Outcome {
  int status = 0;
  bool exited = false;
  std::string out;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

/// Runs `entry` (a simulator's main, or the interpreter) on `input` as its
/// standard input, keeping what it writes; returns normally only if the run
/// ended as it must.
Outcome runOnce(const Robot& robot, const std::function<int()>& entry, const uint8_t* input,
                size_t size) {
  restoreSections();
  Outcome outcome;
  InputCookie cookie{input, size, 0};
  FILE* in = fopencookie(&cookie, "r", cookie_io_functions_t{readInput, nullptr, nullptr, nullptr});
  FILE* sink =
      fopencookie(&outcome.out, "w", cookie_io_functions_t{nullptr, keepOutput, nullptr, nullptr});
  FILE* errors =
      fopencookie(&outcome.err, "w", cookie_io_functions_t{nullptr, watchErrors, nullptr, nullptr});
  if (in == nullptr || sink == nullptr || errors == nullptr) abort();
  model = LoopModel{};
  inputCalls = 0;

  FILE* const savedIn = stdin;
  FILE* const savedOut = stdout;
  FILE* const savedErr = stderr;
  stdin = in;
  stdout = sink;
  stderr = errors;
  if (setjmp(exitJump) == 0) {
    running = true;
    outcome.status = entry();
  } else {
    outcome.status = exitStatus;
    outcome.exited = true;
  }
  running = false;
  stdin = savedIn;
  stdout = savedOut;
  stderr = savedErr;
  fclose(in);
  fclose(sink);
  fclose(errors);
  // A run that ended in an error never released its strip.
  for (void* block : liveBlocks) ::free(block);
  liveBlocks.clear();
  // SIMULATOR_FUZZ_ECHO=1 shows what the runs print, for studying an input.
  static const bool echo = getenv("SIMULATOR_FUZZ_ECHO") != nullptr;
  if (echo)
    fprintf(stderr, "%s%s== status %d\n", outcome.out.c_str(), outcome.err.c_str(), outcome.status);

  const int status = outcome.status;
  if (outcome.exited && status != 1) violated("exit with a status other than 1", robot, status);
  if (!outcome.exited && status != 0)
    violated("main returned a status other than 0", robot, status);
  if (model.reported && !model.repeatSeen) {
    violated("an endless loop reported where no configuration repeated", robot, status);
  }
  if (model.repeatSeen && !model.reported) {
    violated("a repeated configuration not reported as an endless loop", robot, status);
  }
  return outcome;
}

/// Each robot's program as dodar's interpreter runs it, translated once.
struct Interpreted {
  std::string source;
  dodar::RobotCode code;
};

const Interpreted& interpreted(size_t index) {
  static std::vector<std::unique_ptr<Interpreted>> all = [] {
    std::vector<std::unique_ptr<Interpreted>> made;
    for (const Robot& robot : kRobots) {
      auto item = std::make_unique<Interpreted>();
      std::ifstream file(robot.source, std::ios::binary);
      std::ostringstream text;
      text << file.rdbuf();
      item->source = text.str();
      auto parsed = dodar::parseProgram(robot.name, item->source);
      if (!std::holds_alternative<dodar::Program>(parsed))
        violated("a robot does not parse", robot, 0);
      const auto& program = std::get<dodar::Program>(parsed);
      if (dodar::checkProgram(robot.name, program, [](dodar::ParseError&&) {}) != 0) {
        violated("a robot does not check", robot, 0);
      }
      item->code = dodar::translateForRun(program);
      made.push_back(std::move(item));
    }
    return made;
  }();
  return *all[index];
}

void runRobot(size_t index, const uint8_t* input, size_t size, bool trace) {
  const Robot& robot = kRobots[index];
  if (trace) {
    setenv("ZEVAREV_TRACE", "1", 1);
  } else {
    unsetenv("ZEVAREV_TRACE");
  }
  char program[] = "simulator";
  char* argv[] = {program, nullptr};
  const Outcome compiled = runOnce(
      robot, [&] { return robot.main(1, argv); }, input, size);
  if (inputCalls > kInterpretedCalls) return;

  const dodar::RobotCode& code = interpreted(index).code;
  const zevarev_program translated{code.code.data(),
                                   static_cast<int>(code.code.size()),
                                   code.states.data(),
                                   static_cast<int>(code.states.size()),
                                   code.mainState,
                                   0,
                                   nullptr};
  const Outcome run = runOnce(
      robot, [&] { return zevarev_fuzz_interpret(&translated); }, input, size);
  if (!(run == compiled)) {
    fprintf(stderr, "== compiled (status %d)\n%s%s== interpreted (status %d)\n%s%s",
            compiled.status, compiled.out.c_str(), compiled.err.c_str(), run.status,
            run.out.c_str(), run.err.c_str());
    violated("the interpreter and the compiled simulator differ", robot, run.status);
  }
}

}  // namespace

extern "C" {

void zevarev_fuzz_exit(int status) {
  if (!running) abort();
  exitStatus = status;
  longjmp(exitJump, 1);
}

void* zevarev_fuzz_calloc(size_t count, size_t size) {
  if (size != 0 && count > kStripLimit / size) return nullptr;
  void* block = ::calloc(count, size);
  if (block != nullptr) liveBlocks.push_back(block);
  return block;
}

void zevarev_fuzz_free(void* block) {
  if (block == nullptr) return;
  auto found = std::find(liveBlocks.begin(), liveBlocks.end(), block);
  if (found == liveBlocks.end()) abort();  // not allocated by this run
  liveBlocks.erase(found);
  ::free(block);
}

void zevarev_fuzz_call_begins(int run, int place, int last_result, int pos, int left, int right,
                              int remembered, const int* strip, int strip_size) {
  // The simulator stops at the call that repeats; one more call means it
  // went on.
  if (model.repeatSeen) {
    fprintf(stderr, "simulator invariant violated: a repeated configuration not reported\n");
    abort();
  }
  // Each run numbers its calls from 1 and keeps nothing of the run before.
  if (run != model.run) {
    model.run = run;
    model.calls = 0;
    model.kept = false;
  }
  ++model.calls;
  ++inputCalls;
  Configuration& now = model.now;
  now.place = place;
  now.lastResult = last_result;
  now.pos = pos;
  now.grippers[0] = left;
  now.grippers[1] = right;
  now.remembered = remembered;
  now.waiting.clear();
  model.strip = strip;
  model.stripSize = static_cast<size_t>(strip_size);
}

void zevarev_fuzz_waiting_at(int place) { model.now.waiting.push_back(place); }

void zevarev_fuzz_call_ends() {
  // The strip is compared, and copied, only when everything else agrees.
  const Configuration& kept = model.keptConfiguration;
  if (model.kept && sameApartFromStrip(model.now, kept) && model.stripSize == kept.strip.size() &&
      std::equal(kept.strip.begin(), kept.strip.end(), model.strip)) {
    model.repeatSeen = true;
    return;
  }
  if ((model.calls & (model.calls - 1)) == 0) {
    model.keptConfiguration = model.now;
    model.keptConfiguration.strip.assign(model.strip, model.strip + model.stripSize);
    model.kept = true;
  }
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool trace = (data[0] / kRobotCount) % 2 == 1 && size <= kTracedInputs;
  runRobot(data[0] % kRobotCount, data + 1, size - 1, trace);
  return 0;
}

}  // extern "C"
