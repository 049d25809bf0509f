// One pass over the trace's lines, each read by its first word: a step
// (its number), `run`, `return`, `end`, `error`; every other line is a
// report. A step's call is checked against the program's calls once per
// name and line, and the world of the running run is kept, so that each
// step that changes a cell records what the cell held before.
#include "backend/trace_reader.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "backend/trace_calls.h"
#include "backend/trace_repeats.h"

namespace dodar {
namespace {

/// Room on both sides of a run's strip for a robot that walks off it.
constexpr int32_t kRoom = 1000;

/// The thousands of a number apart, as a page shows it: 50,000,000.
std::string withCommas(long long n) {
  const std::string digits = std::to_string(n);
  // Built forwards, a digit at a time: inserting into the string makes
  // MinGW's gcc 12 warn of an overlap that cannot happen.
  std::string shown;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) shown.push_back(',');
    shown.push_back(digits[i]);
  }
  return shown;
}

/// Reads one line after another into the trace.
class Reader {
 public:
  Reader(std::string_view text, std::string_view source, Trace& trace)
      : text_(text), calls_(source), t_(trace),
        lastOnLine_(static_cast<size_t>(std::count(source.begin(), source.end(), '\n')) + 2) {}

  /// Reads the lines after the first; an error when one may not be read.
  std::optional<std::string> read(size_t from) {
    for (size_t i = from; i < text_.size();) {
      size_t next = text_.find('\n', i);
      if (next == std::string_view::npos) next = text_.size();
      size_t end = next;
      if (end > i && text_[end - 1] == '\r') --end;  // written in text mode on Windows
      line_ = text_.substr(i, end - i);
      p_ = 0;
      if (auto error = readLine()) return error;
      i = next + 1;
    }
    if (run_ >= 0 && !currentRun().end && !currentRun().error) finishCount();
    return std::nullopt;
  }

 private:
  std::optional<std::string> readLine() {
    if (!line_.empty() && line_[0] >= '0' && line_[0] <= '9') {
      if (run_ >= 0) return readStep();
      return std::nullopt;
    }
    if (line_.starts_with("run ")) return readRun();
    if (line_.starts_with("return L") && t_.version >= 2 && run_ >= 0 && readReturn()) {
      return std::nullopt;
    }
    if (line_.starts_with("end ") && run_ >= 0) {
      readEnd();
      return std::nullopt;
    }
    if (line_.starts_with("error L") && run_ >= 0 && readError()) return std::nullopt;
    t_.reports.emplace_back(line_);
    return std::nullopt;
  }

  // step = NUMBER " L" LINE " " ["state "] NAME {" " CHANGE} [" " RESULT]
  std::optional<std::string> readStep() {
    const uint64_t number = wholeNumber(digitsAt());
    if (!skip(" L")) return std::nullopt;
    const int32_t line = numberAt();
    ++p_;
    const bool isState = skip("state ");
    const std::string_view name = wordAt();
    const auto [id, found] = callOn(name, isState, line);
    if (!found.there) {
      return "This trace is not of the program in the editor: its step " + std::to_string(number) +
             " of run " + std::to_string(currentRun().number) + " calls " + std::string(name) +
             " on line " + std::to_string(line) + ", where the program has no such call.";
    }
    if (t_.version < 2) leaveFramesAround(found.state);
    t_.line.push_back(line);
    t_.op.push_back(id);
    int8_t result = -1;
    int32_t cellAt = kNoCell, cellBefore = 0, cellAfter = 0;
    if (isState) {
      frame_ = newFrame(frameState(name), frame_, line);
    } else {
      while (p_ < line_.size()) {
        ++p_;  // the blank before each part
        if (skip("pos=")) {
          pos_ = numberAt();
        } else if (skip("left=")) {
          left_ = numberAt();
        } else if (skip("right=")) {
          right_ = numberAt();
        } else if (skip("cell=")) {
          cellAt = pos_;
          cellAfter = numberAt();
          int32_t* cell = cellOfWorld(pos_);
          cellBefore = cell != nullptr ? *cell : 0;
          if (cell != nullptr) *cell = cellAfter;
        } else if (skip("remembered=")) {
          remembered_ = line_.substr(p_).starts_with("true") ? 1 : 0;
          wordAt();
        } else if (skip("true")) {
          result = 1;
        } else if (skip("false")) {
          result = 0;
        } else {
          wordAt();
        }
      }
    }
    t_.result.push_back(result);
    t_.cellAt.push_back(cellAt);
    t_.cellBefore.push_back(cellBefore);
    t_.cellAfter.push_back(cellAfter);
    t_.pos.push_back(pos_);
    t_.left.push_back(left_);
    t_.right.push_back(right_);
    t_.remembered.push_back(remembered_);
    t_.frame.push_back(frame_);
    return std::nullopt;
  }

  // run = "run " NUMBER " size " NUMBER " world" {" " CELL}
  std::optional<std::string> readRun() {
    p_ = 4;
    const std::string_view number = digitsAt();
    if (number.empty() || !skip(" size ")) return std::nullopt;
    const size_t sizeAt = p_;
    if (p_ < line_.size() && line_[p_] == '-') ++p_;
    if (digitsAt().empty()) return std::nullopt;
    p_ = sizeAt;
    const int32_t size = numberAt();
    if (!skip(" world")) return std::nullopt;
    if (size > kMostTraceCells) {
      return "Its run " + std::string(number) + " has a world of " + std::to_string(size) +
             " cells; the page shows worlds of up to " + withCommas(kMostTraceCells) + ".";
    }
    skip(" ");
    TraceRun run{};
    run.number = static_cast<int32_t>(wholeNumber(number));
    run.size = size;
    while (p_ < line_.size()) {
      const std::string_view cell = wordAt();
      run.cells.push_back(cellValue(cell));
      if (p_ < line_.size()) ++p_;
    }
    run.offset = kRoom + size;
    run.first = static_cast<int32_t>(t_.count());
    world_.assign(
        static_cast<size_t>(std::max<int64_t>(0, int64_t{size} + 2 * int64_t{run.offset})), 0);
    for (size_t k = 0; k < run.cells.size() && run.offset + k < world_.size(); ++k) {
      world_[run.offset + k] = run.cells[k];
    }
    pos_ = left_ = right_ = 0;
    remembered_ = -1;
    run.rootFrame = frame_ = newFrame(frameState("main"), -1, 0);
    t_.runs.push_back(std::move(run));
    run_ = static_cast<int>(t_.runs.size()) - 1;
    return std::nullopt;
  }

  // return = "return L" LINE " " NAME " " ("true" | "false")
  bool readReturn() {
    p_ = 8;
    if (digitsAt().empty() || !skip(" ")) return false;
    const std::string_view name = wordAt();
    int8_t value = -1;
    if (skip(" true")) value = 1;
    else if (skip(" false")) value = 0;
    if (value < 0 || p_ != line_.size()) return false;
    if (frame_ >= 0 && t_.frameStates[t_.frames[frame_].state] == name) {
      t_.frames[frame_].returns = value;
      frame_ = t_.frames[frame_].parent;
    }
    return true;
  }

  void readEnd() {
    finishCount();
    while (frame_ >= 0) frame_ = t_.frames[frame_].parent;
    p_ = 4;
    if (!digitsAt().empty() && skip(" world")) {
      skip(" ");
    } else {
      p_ = 0;
    }
    currentRun().end = std::string(line_.substr(p_));
  }

  // error = "error L" LINE " " MESSAGE
  bool readError() {
    p_ = 7;
    const size_t lineAt = p_;
    if (p_ < line_.size() && line_[p_] == '-') ++p_;
    if (digitsAt().empty() || p_ >= line_.size() || line_[p_] != ' ') return false;
    p_ = lineAt;
    const int32_t line = numberAt();
    TraceRun& run = currentRun();
    finishCount();
    const std::string message(line_.substr(p_ + 1));
    run.error = TraceError{line, message, runKindOfText(message)};
    if (run.error->message.find("endless loop") != std::string::npos && run.count > 1) {
      run.repeats = repeatedStep(t_, run, world_.size());
    }
    return true;
  }

  /// A version 1 step whose call stands in `state` is a step of the frame
  /// of that state: the frames above it have returned.
  void leaveFramesAround(std::string_view state) {
    while (frame_ >= 0 && t_.frames[frame_].parent >= 0 &&
           t_.frameStates[t_.frames[frame_].state] != state) {
      frame_ = t_.frames[frame_].parent;
    }
  }

  using Found = ProgramCalls::Found;

  /// The id of the name a step calls on `line`, and whether the program
  /// calls it there, asked of the program once per name and line. A line
  /// mostly calls one name: the last one found on each line is tried first,
  /// without hashing the name.
  std::pair<int32_t, Found> callOn(std::string_view name, bool isState, int32_t line) {
    LastOnLine* last = line >= 0 && static_cast<size_t>(line) < lastOnLine_.size()
                           ? &lastOnLine_[static_cast<size_t>(line)]
                           : nullptr;
    if (last != nullptr && last->id >= 0 && t_.isState[last->id] == isState &&
        t_.names[last->id] == name) {
      return {last->id, last->found};
    }
    const int32_t id = nameId(name, isState);
    const uint64_t key = uint64_t{static_cast<uint32_t>(id)} << 32 | static_cast<uint32_t>(line);
    auto known = checked_.find(key);
    if (known == checked_.end())
      known = checked_.emplace(key, calls_.find(line, t_.names[id])).first;
    if (last != nullptr) *last = {id, known->second};
    return {id, known->second};
  }

  int32_t nameId(std::string_view name, bool isState) {
    auto& ids = isState ? stateIds_ : builtinIds_;
    const auto known = ids.find(name);
    if (known != ids.end()) return known->second;
    const auto id = static_cast<int32_t>(t_.names.size());
    t_.names.emplace_back(name);
    t_.isState.push_back(isState ? 1 : 0);
    ids.emplace(name, id);
    return id;
  }

  int32_t frameState(std::string_view name) {
    const auto known = frameStateIds_.find(name);
    if (known != frameStateIds_.end()) return known->second;
    const auto id = static_cast<int32_t>(t_.frameStates.size());
    t_.frameStates.emplace_back(name);
    frameStateIds_.emplace(name, id);
    return id;
  }

  int32_t newFrame(int32_t state, int32_t parent, int32_t calledAt) {
    const int32_t depth = parent < 0 ? 0 : t_.frames[parent].depth + 1;
    t_.frames.push_back({state, parent, calledAt, depth, -1});
    return static_cast<int32_t>(t_.frames.size()) - 1;
  }

  int32_t* cellOfWorld(int32_t pos) {
    const int64_t at = int64_t{pos} + currentRun().offset;
    return at >= 0 && at < static_cast<int64_t>(world_.size()) ? &world_[static_cast<size_t>(at)]
                                                               : nullptr;
  }

  TraceRun& currentRun() { return t_.runs[static_cast<size_t>(run_)]; }
  void finishCount() {
    TraceRun& run = currentRun();
    run.count = static_cast<int32_t>(t_.count()) - run.first;
  }

  /// Moves past `word` when the line goes on with it.
  bool skip(std::string_view word) {
    if (line_.substr(p_).starts_with(word)) {
      p_ += word.size();
      return true;
    }
    return false;
  }

  std::string_view digitsAt() {
    const size_t from = p_;
    while (p_ < line_.size() && line_[p_] >= '0' && line_[p_] <= '9') ++p_;
    return line_.substr(from, p_ - from);
  }

  /// The number at the reading place ("-" alone is 0, an empty cell).
  int32_t numberAt() {
    const bool negative = p_ < line_.size() && line_[p_] == '-';
    if (negative) ++p_;
    uint32_t value = 0;
    for (const char digit : digitsAt()) value = value * 10 + static_cast<uint32_t>(digit - '0');
    return static_cast<int32_t>(negative ? 0 - value : value);
  }

  std::string_view wordAt() {
    const size_t from = p_;
    while (p_ < line_.size() && line_[p_] != ' ') ++p_;
    return line_.substr(from, p_ - from);
  }

  /// The number of `digits`, as large as a step's number may be.
  static uint64_t wholeNumber(std::string_view digits) {
    uint64_t value = 0;
    for (const char digit : digits.substr(0, 19))
      value = value * 10 + static_cast<uint64_t>(digit - '0');
    return value;
  }

  /// A cell of a run's line: "-" or a number; anything else is read as 0.
  static int32_t cellValue(std::string_view word) {
    const std::string_view digits = word.starts_with('-') ? word.substr(1) : word;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return 0;
    uint32_t value = 0;
    for (const char digit : digits) value = value * 10 + static_cast<uint32_t>(digit - '0');
    return static_cast<int32_t>(word.starts_with('-') ? 0 - value : value);
  }

  std::string_view text_;
  ProgramCalls calls_;
  Trace& t_;
  std::string_view line_;
  size_t p_ = 0;
  int run_ = -1;
  std::vector<int32_t> world_;
  int32_t pos_ = 0, left_ = 0, right_ = 0, frame_ = -1;
  int8_t remembered_ = -1;
  std::unordered_map<std::string_view, int32_t> builtinIds_, stateIds_, frameStateIds_;
  std::unordered_map<uint64_t, Found> checked_;
  struct LastOnLine {
    int32_t id = -1;
    Found found{};
  };
  std::vector<LastOnLine> lastOnLine_;
};

}  // namespace

std::variant<Trace, std::string> readTrace(std::string_view text, std::string_view source) {
  Trace trace;
  for (const int version : {1, 2}) {
    const std::string header = "zevarev-trace " + std::to_string(version);
    if (text.starts_with(header + "\n") || text.starts_with(header + "\r\n"))
      trace.version = version;
  }
  if (trace.version == 0) {
    return std::string("This is not a trace: its first line is not \"zevarev-trace 1\".");
  }
  // One entry a line at most.
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (auto* column : {&trace.line, &trace.op, &trace.pos, &trace.left, &trace.right, &trace.cellAt,
                       &trace.cellBefore, &trace.cellAfter, &trace.frame}) {
    column->reserve(lines);
  }
  trace.remembered.reserve(lines);
  trace.result.reserve(lines);
  Reader reader(text, source, trace);
  if (std::optional<std::string> error = reader.read(text.find('\n') + 1)) return *std::move(error);
  return trace;
}

}  // namespace dodar
