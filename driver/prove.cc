// The proof of each program runs in workers, each taking every k-th class
// in order and stopping at its first class that fails: the first failing
// class of all is then the first among the workers' firsts.
#include "driver/prove.h"

#include <charconv>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "driver/case_check.h"
#include "driver/case_report.h"
#include "driver/cases_file.h"
#include "driver/compilation.h"

namespace dodar {

namespace {

/// How many workers share a proof: the classes of one program are dealt out
/// among them.
constexpr size_t kShares = 4;

/// The cells of a world of a class, from position `at` on, with `missing`
/// of the numbers still unused; `used` marks those used so far.
class ClassWalk {
 public:
  ClassWalk(int size, int below, int above, const std::function<bool(const std::vector<int>&)>& each)
      : world_(static_cast<size_t>(size)), used_(static_cast<size_t>(below + above + 1)),
        below_(below), above_(above), each_(each) {}

  /// False once `each` asked to stop.
  bool walk(size_t at, int missing) {
    if (at == world_.size()) return missing != 0 || each_(world_);
    const int left = static_cast<int>(world_.size() - at);
    for (int value = -below_; value <= above_; ++value) {
      const size_t slot = static_cast<size_t>(value + below_);
      const bool fresh = value != 0 && !used_[slot];
      // Every unused number must still find a cell.
      if (missing - (fresh ? 1 : 0) > left - 1) continue;
      world_[at] = value;
      if (fresh) used_[slot] = true;
      const bool going = walk(at + 1, missing - (fresh ? 1 : 0));
      if (fresh) used_[slot] = false;
      if (!going) return false;
    }
    return true;
  }

 private:
  std::vector<int> world_;
  std::vector<bool> used_;
  int below_;
  int above_;
  const std::function<bool(const std::vector<int>&)>& each_;
};

/// The place and line of each call and then/else statement of `code`.
std::vector<std::pair<size_t, int>> statementsOf(const RobotCode& code) {
  std::vector<std::pair<size_t, int>> statements;
  const std::vector<int>& words = code.code;
  for (size_t at = 0; at < words.size();) {
    const int instruction = words[at];
    if (instruction < ZEVAREV_OPERATION_COUNT) {
      statements.emplace_back(at, words[at + 1]);
      at += 2;
    } else if (instruction == ZEVAREV_CALL_STATE) {
      statements.emplace_back(at, words[at + 2]);
      at += 3;
    } else if (instruction == ZEVAREV_THEN) {
      statements.emplace_back(at, words[at + 1]);
      at += 3;
    } else {
      at += instruction == ZEVAREV_GOTO ? 2 : 1;
    }
  }
  return statements;
}

/// "1 cell" or "N cells".
std::string cellsText(size_t cells) {
  return std::to_string(cells) + (cells == 1 ? " cell" : " cells");
}

/// What a run ended with, as the proof shows it.
std::string endText(const WorldEnd& end, bool robotToo) {
  if (!end.error.empty()) return "Error on line " + std::to_string(end.line) + ": " + end.error;
  // As a cases file's lines say it, an empty strip as an empty cell 0.
  TestCase made = caseOfRun("", {}, end);
  if (made.final.empty()) made.final = {0};
  std::string text = finalText(made);
  if (robotToo) {
    const auto cell = [](int value) { return value == 0 ? std::string("-") : std::to_string(value); };
    text += "; robot: " + std::to_string(end.robot) + "; left: " + cell(end.left) +
            "; right: " + cell(end.right);
  }
  return text;
}

bool metLimit(const WorldEnd& end) {
  return !end.error.empty() && errorKindOfText(end.error) == nullptr;
}

/// A world as the simulator reads it: its size, then its cells.
std::string worldText(const std::vector<int>& world) {
  std::string text = std::to_string(world.size());
  for (const int cell : world) text += ' ' + std::to_string(cell);
  return text;
}

/// The simulator's input of one world: "1", then the world.
std::string inputOf(const std::vector<int>& world) { return "1\n" + worldText(world) + "\n"; }

/// A world, its number in the order of classes, and the calls a run on it
/// made.
struct Busiest {
  unsigned long long calls = 0;
  uint64_t number = 0;
  std::vector<int> world;
};

struct Share {
  /// The number, in the order of classes, of the first class of this share
  /// that failed, and its world; none when none did.
  std::optional<uint64_t> failed;
  std::vector<int> world;
  /// What to show of it: the verdict's line and those that follow.
  std::string shown;
  /// How many classes this share ran.
  uint64_t ran = 0;
  /// The places of the program's statements that ran (1) on its worlds.
  std::vector<unsigned char> reached;
  /// For each size of world from 1 cell, the world of this share on which
  /// the program made the most calls.
  std::vector<Busiest> busiest;
};

// A share's result as bytes, each number followed by a space: the classes
// it ran; the number of its failed class or -1, and the world's size and
// cells; the number of places, and a byte '0' or '1' for each; the number
// of sizes, and for each the most calls, the world's number, size and
// cells;
// then the length of what is shown, ':' and its bytes.
std::string encodeShare(const Share& share) {
  std::string bytes = std::to_string(share.ran) + ' ' +
                      (share.failed ? std::to_string(*share.failed) : std::string("-1")) + ' ';
  const auto world = [&](const std::vector<int>& cells) {
    bytes += std::to_string(cells.size()) + ' ';
    for (const int cell : cells) bytes += std::to_string(cell) + ' ';
  };
  world(share.world);
  bytes += std::to_string(share.reached.size()) + ' ';
  for (const unsigned char place : share.reached) bytes += place != 0 ? '1' : '0';
  bytes += ' ' + std::to_string(share.busiest.size()) + ' ';
  for (const Busiest& size : share.busiest) {
    bytes += std::to_string(size.calls) + ' ' + std::to_string(size.number) + ' ';
    world(size.world);
  }
  return bytes + std::to_string(share.shown.size()) + ':' + share.shown;
}

std::optional<Share> decodeShare(const std::string& bytes) {
  Share share;
  long long failed = 0;
  size_t length = 0;
  const char* at = bytes.data();
  const char* end = bytes.data() + bytes.size();
  auto number = [&](auto& value, char after) {
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || next == end || *next != after) return false;
    at = next + 1;
    return true;
  };
  const auto world = [&](std::vector<int>& cells) {
    size_t size = 0;
    if (!number(size, ' ') || size > kMostProofCells) return false;
    for (size_t i = 0; i < size; ++i) {
      int cell = 0;
      if (!number(cell, ' ')) return false;
      cells.push_back(cell);
    }
    return true;
  };
  size_t places = 0;
  size_t sizes = 0;
  if (!number(share.ran, ' ') || !number(failed, ' ') || !world(share.world) ||
      !number(places, ' ') || static_cast<size_t>(end - at) < places + 1 || at[places] != ' ') {
    return std::nullopt;
  }
  for (size_t i = 0; i < places; ++i) share.reached.push_back(at[i] == '1' ? 1 : 0);
  at += places + 1;
  if (!number(sizes, ' ') || sizes > kMostProofCells) return std::nullopt;
  share.busiest.resize(sizes);
  for (Busiest& size : share.busiest) {
    if (!number(size.calls, ' ') || !number(size.number, ' ') || !world(size.world)) {
      return std::nullopt;
    }
  }
  if (!number(length, ':') || static_cast<size_t>(end - at) != length) return std::nullopt;
  if (failed >= 0) share.failed = static_cast<uint64_t>(failed);
  share.shown.assign(at, length);
  return share;
}

/// The share `share` of `kShares` of the proof of `code` (against `model`,
/// when there is one).
Share proveShare(const RobotCode& code, const std::optional<RobotCode>& model,
                 const Invocation& invocation, size_t share) {
  Share result;
  const unsigned long long maxCalls =
      invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls;
  result.reached.assign(code.code.size(), 0);
  result.busiest.resize(static_cast<size_t>(invocation.proveCells));
  uint64_t index = 0;
  forEachWorldClass(invocation.proveCells, [&](const std::vector<int>& world) {
    const uint64_t number = index++;
    if (number % kShares != share) return true;
    ++result.ran;
    const WorldEnd end = runWorld(code, world, maxCalls, &result.reached);
    Busiest& busiest = result.busiest[world.size() - 1];
    if (busiest.world.empty() || end.calls > busiest.calls) busiest = Busiest{end.calls, number, world};
    std::string verdict;
    std::optional<WorldEnd> expected;
    if (model) {
      expected = runWorld(*model, world, maxCalls);
      if (metLimit(*expected)) {
        verdict = "unknown: the model's run met the call limit on a world of ";
      } else if (metLimit(end)) {
        verdict = "unknown: its run met the call limit on a world of ";
      } else {
        TestCase wanted = caseOfRun("", world, *expected);
        if (!invocation.compareRobot) wanted.robot = wanted.left = wanted.right = std::nullopt;
        if (judge(wanted, end).verdict != Verdict::kPassed) {
          verdict = "differs from the model on a world of ";
        }
      }
    } else if (metLimit(end)) {
      verdict = "unknown: its run met the call limit on a world of ";
    } else if (!end.error.empty()) {
      verdict = "fails on a world of ";
    }
    if (verdict.empty()) return true;
    result.failed = number;
    result.world = world;
    std::ostringstream shown;
    shown << verdict << world.size() << (world.size() == 1 ? " cell\n" : " cells\n")
          << "  world:   " << worldText(world) << '\n';
    if (expected) shown << "  model:   " << endText(*expected, invocation.compareRobot) << '\n';
    shown << "  program: " << endText(end, invocation.compareRobot) << '\n';
    result.shown = shown.str();
    return false;
  });
  return result;
}

}  // namespace

void forEachWorldClass(int cells, const std::function<bool(const std::vector<int>&)>& each) {
  for (int size = 1; size <= cells; ++size) {
    for (int below = 0; below <= size; ++below) {
      for (int above = 0; below + above <= size; ++above) {
        if (!ClassWalk(size, below, above, each).walk(0, below + above)) return;
      }
    }
  }
}

int provePrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                  std::ostream& diagnostics) {
  if (invocation.proveCells < 1 || invocation.proveCells > kMostProofCells) {
    diagnostics << "dodar: --prove takes a number of cells from 1 to " << kMostProofCells
                << ", not " << invocation.proveCells << '\n';
    return 2;
  }
  std::optional<RobotCode> model;
  if (invocation.model) {
    model = checkedRobotCode(*invocation.model, platform, diagnostics, diagnostics);
    if (!model) {
      diagnostics << "dodar: the model " << printable(*invocation.model)
                  << " does not compile: nothing was proved\n";
      return 2;
    }
  }
  out.flush();
  diagnostics.flush();
  std::vector<std::string> compileReports(invocation.programs.size());
  std::vector<std::optional<RobotCode>> codes;
  for (size_t p = 0; p < invocation.programs.size(); ++p) {
    std::ostringstream reports;
    // A program that is a link is refused as --test refuses it: its
    // reports would show the first word of whatever it points to.
    codes.push_back(checkedRobotCode(invocation.programs[p], platform, reports, reports,
                                     !invocation.followLinks));
    compileReports[p] = reports.str();
  }
  const std::vector<std::unique_ptr<Spool>> shares = platform.inWorkers(
      invocation.programs.size() * kShares, [&](size_t job, const ByteSink& sink) {
        const std::optional<RobotCode>& code = codes[job / kShares];
        if (!code) return sink("0 -1 0 0  0 0:");
        try {
          return sink(encodeShare(proveShare(*code, model, invocation, job % kShares)));
        } catch (const std::bad_alloc&) {
          return false;
        }
      });
  uint64_t classes = 0;
  forEachWorldClass(invocation.proveCells, [&](const std::vector<int>&) {
    ++classes;
    return true;
  });
  int status = 0;
  for (size_t p = 0; p < invocation.programs.size(); ++p) {
    const std::string& file = invocation.programs[p];
    out << printable(file) << ": ";
    if (!codes[p]) {
      out << "does not compile\n" << printableLines(compileReports[p]);
      status = 1;
      continue;
    }
    std::optional<Share> first;
    bool whole = true;
    std::vector<unsigned char> reached(codes[p]->code.size(), 0);
    std::vector<Busiest> busiest(static_cast<size_t>(invocation.proveCells));
    for (size_t s = 0; s < kShares; ++s) {
      const std::unique_ptr<Spool>& spool = shares[p * kShares + s];
      std::string bytes;
      std::optional<Share> share;
      if (spool) {
        spool->rewind();
        for (int c = spool->get(); c != EOF; c = spool->get()) bytes += static_cast<char>(c);
        share = decodeShare(bytes);
      }
      if (!share) {
        whole = false;
        continue;
      }
      if (share->reached.size() != reached.size() || share->busiest.size() != busiest.size()) {
        whole = false;
        continue;
      }
      for (size_t place = 0; place < reached.size(); ++place) reached[place] |= share->reached[place];
      for (size_t size = 0; size < busiest.size(); ++size) {
        const Busiest& mine = share->busiest[size];
        // The first such world in the order of classes, of those with the
        // most calls: shares hand in worlds out of that order.
        if (mine.world.empty()) continue;
        if (busiest[size].world.empty() || mine.calls > busiest[size].calls ||
            (mine.calls == busiest[size].calls && mine.number < busiest[size].number)) {
          busiest[size] = mine;
        }
      }
      if (share->failed && (!first || *share->failed < *first->failed)) first = std::move(share);
    }
    if (first) {
      out << first->shown << "  trace:   ";
      const std::string trace = traceFileOf(file);
      if (printable(file) != file || printable(trace) != trace) {
        out << "none shown: the file name holds control characters; rename it to replay\n";
      } else {
        std::string input = inputOf(first->world);
        input.pop_back();
        for (size_t at = 0; (at = input.find('\n', at)) != std::string::npos;) {
          input.replace(at, 1, "\\n");
        }
        out << "printf '" << input << "\\n' | ZEVAREV_TRACE=1 dodar --run --max-calls "
            << (invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls) << " -- "
            << shellWord(file) << " 2> " << shellWord(trace) << '\n';
      }
      status = 1;
    } else if (!whole) {
      out << "the proof stopped unexpectedly\n";
      status = 1;
    } else {
      out << (model ? "equal to the model" : "ends without a run-time error")
          << " on every world of 1 to " << cellsText(static_cast<size_t>(invocation.proveCells))
          << " (" << classes << (classes == 1 ? " class" : " classes") << ", any rock numbers)\n";
      // What the same runs tell of the program: the most calls a world of
      // each size needs, and the statements no world runs.
      for (size_t size = 0; size < busiest.size(); ++size) {
        out << "  most calls on " << cellsText(size + 1) << ": " << busiest[size].calls
            << " (world: " << worldText(busiest[size].world) << ")\n";
      }
      std::vector<int> idle;
      for (const auto& [place, line] : statementsOf(*codes[p])) {
        if (reached[place] == 0 && (idle.empty() || idle.back() != line)) idle.push_back(line);
      }
      if (idle.empty()) {
        out << "  every statement runs on some world\n";
      } else {
        out << "  never run on these worlds: " << (idle.size() == 1 ? "line " : "lines ");
        for (size_t i = 0; i < idle.size(); ++i) {
          out << (i == 0 ? "" : i + 1 == idle.size() ? " and " : ", ") << idle[i];
        }
        out << '\n';
      }
    }
  }
  return status;
}

}  // namespace dodar
