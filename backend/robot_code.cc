// The translation into the interpreter's instructions, in two walks over the
// nodes: the states are numbered first, since a call may name a state
// declared further down, then each node gives its instruction.
//
//   state S { ... }   the statements, then GOTO back to the first of them
//   call NAME;        the builtin's code and the line, or CALL_STATE S line
//   return B;         RETURN_TRUE or RETURN_FALSE, and the line
//   then { A }        THEN line else, A, GOTO end,
//   else { B }        else: B, end:
#include "backend/robot_code.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "base/builtins.h"
#include "checker/name_table.h"

namespace dodar {

namespace {

constexpr std::string_view kStatePrefix = "ZEVAREV_STATE_";

/// The state table's hash, seeded afresh, so that no names chosen
/// beforehand make the states collide.
struct SeededHash {
  uint64_t seed = NameTable::freshSeed();
  size_t operator()(std::string_view name) const {
    return static_cast<size_t>(NameTable::hashOf(name, seed));
  }
};

class Translator {
 public:
  explicit Translator(RobotCode& out) : out_(out) {}

  void numberStates(const Program& program) {
    for (const Node& node : program.nodes()) {
      if (node.kind != NodeKind::State) continue;
      const int index = static_cast<int>(out_.states.size());
      indexOf_.emplace(node.name(), index);
      auto name = std::make_unique<std::string>(kStatePrefix);
      name->append(node.name());
      out_.states.push_back(zevarev_state{0, node.line, name->c_str()});
      out_.names.push_back(std::move(name));
      if (node.name() == "main") out_.mainState = index;
    }
  }

  void translate(const Program& program) {
    int state = 0;
    for (const Node& node : program.nodes()) {
      switch (node.kind) {
        case NodeKind::State: out_.states[state++].start = here(); break;
        case NodeKind::Call:
          if (const int builtin = builtinIndex(node.name()); builtin >= 0) {
            put({builtin, node.line});
          } else {
            put({ZEVAREV_CALL_STATE, indexOf_.at(node.name()), node.line});
          }
          break;
        case NodeKind::Return:
          put({node.value ? ZEVAREV_RETURN_TRUE : ZEVAREV_RETURN_FALSE, node.line});
          break;
        case NodeKind::Then:
          open_.push_back(here() + 2);
          put({ZEVAREV_THEN, node.line, 0});
          break;
        case NodeKind::Else: {
          // The then branch ends by going past the else branch.
          const int thenTarget = open_.back();
          open_.back() = here() + 1;
          put({ZEVAREV_GOTO, 0});
          out_.code[thenTarget] = here();
          break;
        }
        case NodeKind::EndIf:
          out_.code[open_.back()] = here();
          open_.pop_back();
          break;
        case NodeKind::EndState: put({ZEVAREV_GOTO, out_.states[state - 1].start}); break;
      }
    }
  }

 private:
  int here() const { return static_cast<int>(out_.code.size()); }

  void put(std::initializer_list<int> words) {
    // Every index, and an index past the end, must be an int.
    if (out_.code.size() + words.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) {
      throw std::length_error("the program has too many instructions");
    }
    out_.code.insert(out_.code.end(), words);
  }

  RobotCode& out_;
  std::unordered_map<std::string_view, int, SeededHash> indexOf_;
  /// For each open then statement, the operand to set to where its next
  /// part starts: the else branch, then the end.
  std::vector<int> open_;
};

}  // namespace

RobotCode translateForRun(const Program& program) {
  RobotCode out;
  Translator translator(out);
  translator.numberStates(program);
  translator.translate(program);
  return out;
}

namespace {

/// What `afterRunEnds` was given.
void (*runEnded)() = nullptr;

}  // namespace

int runRobotCode(const RobotCode& code, unsigned long long maxCalls) {
  const zevarev_program program{code.code.data(),
                                static_cast<int>(code.code.size()),
                                code.states.data(),
                                static_cast<int>(code.states.size()),
                                code.mainState,
                                maxCalls,
                                nullptr};
  const int status = zevarev_interpret(&program);
  if (status < 0) throw std::bad_alloc();
  if (runEnded != nullptr) runEnded();
  return status;
}

WorldEnd runWorld(const RobotCode& code, const std::vector<int>& cells, unsigned long long maxCalls,
                  std::vector<unsigned char>* reached) {
  if (reached != nullptr && reached->size() != code.code.size()) throw std::bad_alloc();
  const zevarev_program program{code.code.data(),
                                static_cast<int>(code.code.size()),
                                code.states.data(),
                                static_cast<int>(code.states.size()),
                                code.mainState,
                                maxCalls,
                                reached != nullptr ? reached->data() : nullptr};
  zevarev_world_end end;
  if (cells.empty() || cells.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      zevarev_run_world(&program, cells.data(), static_cast<int>(cells.size()), &end) != 0) {
    throw std::bad_alloc();
  }
  WorldEnd world;
  if (end.error != nullptr) world.error = end.error;
  world.line = end.line;
  world.first = end.first;
  world.cells.assign(end.cells, end.cells + end.count);
  world.robot = end.pos;
  world.left = end.gripper[0];
  world.right = end.gripper[1];
  world.calls = end.calls;
  zevarev_world_end_free(&end);
  return world;
}

namespace {

/// The input error that the runtime noted last, as the hints take it.
RunErrorFacts::InputError inputFound() {
  using Input = RunErrorFacts::InputError;
  const zevarev_input_facts& input = zevarev_input_error;
  Input error;
  error.found = input.found == ZEVAREV_FOUND_READ_ERROR  ? Input::Found::kReadError
                : input.found == ZEVAREV_FOUND_WORD      ? Input::Found::kWord
                : input.found == ZEVAREV_FOUND_RANGE     ? Input::Found::kRange
                : input.found == ZEVAREV_FOUND_TOO_LARGE ? Input::Found::kTooLarge
                                                         : Input::Found::kEnd;
  error.world = input.world;
  error.cell = input.cell;
  error.runs = input.runs;
  if (input.word != nullptr) error.word = input.word;
  return error;
}

}  // namespace

RunErrorFacts lastRunError() {
  const zevarev_error_facts& noted = zevarev_last_error;
  RunErrorFacts facts;
  facts.kind = static_cast<DiagnosticKind>(noted.kind);
  facts.error = noted.error;
  facts.line = noted.line;
  facts.robot = noted.pos;
  if (noted.cell_known) facts.cell = noted.cell;
  facts.left = noted.gripper[0];
  facts.right = noted.gripper[1];
  facts.worldSize = noted.size;
  if (noted.states_left_out > 0) facts.states = {"main", "\u2026"};
  for (int i = 0; i < noted.state_count; ++i) facts.states.emplace_back(noted.states[i]);
  facts.callLine = noted.call_line;
  if (noted.rocks_known) facts.rocks = std::make_pair(noted.rock_first, noted.rock_last);
  facts.earlierCall = noted.earlier_call;
  facts.earlierLine = noted.earlier_line;
  if (noted.loop_known) {
    // Assigned, not emplaced: clang does not take a nested struct with
    // member initialisers for default-constructible inside its own class.
    facts.loop = RunErrorFacts::Loop();
    RunErrorFacts::Loop& loop = *facts.loop;
    for (int i = 0; i < std::min(noted.loop_test_count, ZEVAREV_FACT_LOOP); ++i) {
      loop.tests.push_back({noted.loop_tests[i].line, noted.loop_tests[i].answer != 0});
    }
    loop.testsLeftOut = std::max(noted.loop_test_count - ZEVAREV_FACT_LOOP, 0);
    loop.testsBothWays = noted.loop_tests_both_ways;
    for (int i = 0; i < std::min(noted.loop_return_count, ZEVAREV_FACT_LOOP); ++i) {
      const auto& unrun = noted.loop_returns[i];
      loop.returns.push_back({unrun.line, unrun.value != 0, unrun.state, unrun.test_line});
    }
    loop.returnsLeftOut = std::max(noted.loop_return_count - ZEVAREV_FACT_LOOP, 0);
  }
  if (kindInfo(facts.kind).stage == DiagnosticStage::Input) facts.input = inputFound();
  return facts;
}

void afterRunErrorReport(void (*reported)()) { zevarev_error_reported = reported; }

void afterRunEnds(void (*ended)()) { runEnded = ended; }

void traceRuns(bool on) {
  // The runtime reads the variable when a run starts, as the simulator does.
#ifdef _WIN32
  _putenv_s("ZEVAREV_TRACE", on ? "1" : "");
#else
  if (on) {
    setenv("ZEVAREV_TRACE", "1", 1);
  } else {
    unsetenv("ZEVAREV_TRACE");
  }
#endif
}

}  // namespace dodar
