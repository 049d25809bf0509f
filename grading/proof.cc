// The proof of one program: every class's world run, in shares that each
// take every k-th class in order and stop at their first class that fails,
// so that the first failing class of all is the first among the shares'
// firsts.
#include "grading/proof.h"

#include "grading/cases_file.h"
#include "grading/record_codec.h"

namespace dodar {

namespace {

/// The cells of a world of a class, from position `at` on, with `missing`
/// of the numbers still unused; `used` marks those used so far.
class ClassWalk {
 public:
  // One slot of used_ for each value from -below to above; a value's slot is value + below, so
  // with below 2 the value -2 has slot 0 and the value 1 has slot 3. The slot of 0 stays false,
  // since an empty cell is not a number that must appear.
  ClassWalk(int size, int below, int above,
            const std::function<bool(const std::vector<int>&)>& each)
      : world_(static_cast<size_t>(size)), used_(static_cast<size_t>(below + above + 1)),
        below_(below), above_(above), each_(each) {}

  /// False once `each` asked to stop.
  bool walk(size_t at, int missing) {
    // The pruning below leaves no number unused at the end.
    if (at == world_.size()) return each_(world_);
    const int left = static_cast<int>(world_.size() - at);
    // Values are tried in rising order, which gives the order from the left that the numbering of
    // classes relies on. With size 2, below 0 and above 2, the first cell cannot be 0, as two
    // numbers would be left for one cell, so the walk yields 1 2 and then 2 1.
    for (int value = -below_; value <= above_; ++value) {
      const size_t slot = static_cast<size_t>(value + below_);
      const bool fresh = value != 0 && !used_[slot];
      // Every unused number must still find a cell.
      if (missing - (fresh ? 1 : 0) > left - 1) continue;
      world_[at] = value;
      if (fresh) used_[slot] = true;
      const bool going = walk(at + 1, missing - (fresh ? 1 : 0));
      // The mark is taken back before the next value is tried, and also before a stop is passed
      // up. Only the call that set it clears it, so a number repeated further right stays marked.
      if (fresh) used_[slot] = false;
      if (!going) return false;
    }
    return true;
  }

 private:
  // The one buffer that the whole walk overwrites in place. `each` sees it by reference, so a
  // callback that wants to keep a world must copy it.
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
  // Steps by the width of each instruction, so that an operand or a line number is never read as
  // an instruction. A new kind of instruction with another width needs its own branch here, or
  // every place after it is off.
  for (size_t at = 0; at < words.size();) {
    const int instruction = words[at];
    if (instruction < ZEVAREV_OPERATION_COUNT) {
      statements.emplace_back(at, words[at + 1]);
      at += 2;
    } else if (instruction == ZEVAREV_CALL_STATE) {
      // The word after the instruction is the state called, so the line comes one word later than
      // in the other statements.
      statements.emplace_back(at, words[at + 2]);
      at += 3;
    } else if (instruction == ZEVAREV_THEN) {
      statements.emplace_back(at, words[at + 1]);
      at += 3;
    } else {
      at += 2;  // GOTO and its target, a return and its line
    }
  }
  return statements;
}

/// What a run ended with, as a proof shows it.
std::string endText(const WorldEnd& end, bool robotToo) {
  if (!end.error.empty()) return "Error on line " + std::to_string(end.line) + ": " + end.error;
  // As a cases file's lines say it, an empty strip as an empty cell 0.
  TestCase made = caseOfRun("", {}, end);
  if (made.final.empty()) made.final = {0};
  std::string text = finalText(made);
  if (robotToo) {
    const auto cell = [](int value) {
      return value == 0 ? std::string("-") : std::to_string(value);
    };
    text += "; robot: " + std::to_string(end.robot) + "; left: " + cell(end.left) +
            "; right: " + cell(end.right);
  }
  return text;
}

// An error whose text errorKindOfText does not know is taken for the call limit. The result
// decides between unknown and disproved, so a new error text without a kind there would turn a
// failure into an unknown.
bool metLimit(const WorldEnd& end) {
  return !end.error.empty() && errorKindOfText(end.error) == nullptr;
}

void encodeWorld(Encoder& out, const std::vector<int>& world) {
  out.number(static_cast<long long>(world.size()));
  for (const int cell : world) out.number(cell);
}

// Appends to `world`, so the caller passes an empty one. The size is checked before anything is
// read, which bounds the loop, and a cell outside the range of int fails through integer().
bool decodeWorld(Decoder& in, std::vector<int>& world) {
  const long long size = in.number();
  if (size < 0 || size > kMostProofCells) return false;
  for (long long i = 0; i < size && !in.failed; ++i) world.push_back(in.integer());
  return !in.failed;
}

// Entries go by position: entry 0 is for worlds of 1 cell. A size for which no world was run is
// still written, as three zeros, so that later sizes keep their places. One entry with 5 calls,
// number 0 and the world of a single 0 gives "1 5 0 1 0 ".
void encodeBusiest(Encoder& out, const std::vector<BusiestWorld>& busiest) {
  out.number(static_cast<long long>(busiest.size()));
  for (const BusiestWorld& size : busiest) {
    out.number(static_cast<long long>(size.calls)).number(static_cast<long long>(size.number));
    encodeWorld(out, size.world);
  }
}

// An unreadable count comes back as 0 and so ends in true with in.failed set. The flag is never
// cleared, and the callers test it at the end.
bool decodeBusiest(Decoder& in, std::vector<BusiestWorld>& busiest) {
  const long long sizes = in.number();
  if (sizes < 0 || sizes > kMostProofCells) return false;
  busiest.resize(static_cast<size_t>(sizes));
  for (BusiestWorld& size : busiest) {
    const long long calls = in.number();
    const long long number = in.number();
    if (calls < 0 || number < 0 || !decodeWorld(in, size.world)) return false;
    size.calls = static_cast<unsigned long long>(calls);
    size.number = static_cast<uint64_t>(number);
  }
  return true;
}

/// The failure's what, world and ends, the same in a share and a proof.
template <class Failure>
void encodeFailure(Encoder& out, const Failure& failure) {
  out.text(failure.what);
  encodeWorld(out, failure.world);
  // The flag tells the decoder whether a text follows, which keeps a missing model end apart from
  // an empty one.
  out.number(failure.modelEnd ? 1 : 0);
  if (failure.modelEnd) out.text(*failure.modelEnd);
  out.text(failure.programEnd);
}

// Reads the fields in the order encodeFailure writes them; the two must change together. It serves
// both ProofShare and Proof, which name these fields alike.
template <class Failure>
bool decodeFailure(Decoder& in, Failure& failure) {
  failure.what = in.text();
  if (!decodeWorld(in, failure.world)) return false;
  if (in.number() != 0) failure.modelEnd = in.text();
  failure.programEnd = in.text();
  return !in.failed;
}

}  // namespace

// The position of a world in this order is its number, which shares are dealt by and failures are
// compared by, so the order of the loops matters. For 1 cell the worlds are 0, 1 and -1, numbered
// 0, 1 and 2. below + above never passes size because each distinct number needs a cell of its
// own.
void forEachWorldClass(int cells, const std::function<bool(const std::vector<int>&)>& each) {
  for (int size = 1; size <= cells; ++size) {
    for (int below = 0; below <= size; ++below) {
      for (int above = 0; below + above <= size; ++above) {
        if (!ClassWalk(size, below, above, each).walk(0, below + above)) return;
      }
    }
  }
}

// The counts are running totals: 1 cell gives 3 classes and 2 cells add 13, which makes 16. They
// depend on what forEachWorldClass calls a class and must change with it. A number of cells out of
// range gives 0.
uint64_t worldClassCount(int cells) {
  // Counted by forEachWorldClass; its test counts them again.
  static constexpr uint64_t kCounts[kMostProofCells] = {3,    16,    91,     632,
                                                        5315, 52608, 598443, 7685704};
  return cells >= 1 && cells <= kMostProofCells ? kCounts[cells - 1] : 0;
}

std::string cellsText(size_t cells) {
  return std::to_string(cells) + (cells == 1 ? " cell" : " cells");
}

// The cells 1, 0, -1 give "3 1 0 -1".
std::string worldText(const std::vector<int>& world) {
  std::string text = std::to_string(world.size());
  for (const int cell : world) text += ' ' + std::to_string(cell);
  return text;
}

// Every share walks all classes but runs only its own, so that all of them number the classes
// alike without talking to each other. With 3 shares, share 1 runs the classes 1, 4, 7 and so on.
// `shares` must not be 0, and `share` must be below it.
ProofShare proveShare(const RobotCode& code, const RobotCode* model, const ProofSettings& settings,
                      size_t share, size_t shares, const std::function<void(uint64_t)>& ran) {
  constexpr uint64_t kTold = 1024;
  ProofShare result;
  result.reached.assign(code.code.size(), 0);
  result.busiest.resize(static_cast<size_t>(settings.cells));
  uint64_t index = 0;
  forEachWorldClass(settings.cells, [&](const std::vector<int>& world) {
    const uint64_t number = index++;
    if (number % shares != share) return true;
    // The count goes up whether or not `ran` is given, since it stands first in the condition.
    // 2500 classes are told as 1024, 1024 and, after the walk, 452, which add up to result.ran.
    if (++result.ran % kTold == 0 && ran) ran(kTold);
    // Only the program's run marks `reached`; the model's places belong to other code and would
    // not fit this vector.
    const WorldEnd end = runWorld(code, world, settings.maxCalls, &result.reached);
    BusiestWorld& busiest = result.busiest[world.size() - 1];
    // Only more calls replace the world kept, so on a tie the earlier class stays. The test for an
    // empty world lets the first world of a size in whatever its calls.
    if (busiest.world.empty() || end.calls > busiest.calls) {
      busiest = BusiestWorld{end.calls, number, world};
    }
    std::string what;
    bool unknown = false;
    std::optional<WorldEnd> expected;
    if (model != nullptr) {
      expected = runWorld(*model, world, settings.maxCalls);
      // The model is looked at first: when its run is cut short there is no end to compare with,
      // whatever the program did. Either limit makes the class unknown rather than wrong.
      if (metLimit(*expected)) {
        what = "the model's run met the call limit on a world of ";
        unknown = true;
      } else if (metLimit(end)) {
        what = "its run met the call limit on a world of ";
        unknown = true;
      } else {
        TestCase wanted = caseOfRun("", world, *expected);
        // Without values for the robot and its grippers, the model's case asks nothing of them.
        if (!settings.compareRobot) wanted.robot = wanted.left = wanted.right = std::nullopt;
        if (judge(wanted, end).verdict != Verdict::kPassed) {
          what = "differs from the model on a world of ";
        }
      }
    } else if (metLimit(end)) {
      what = "its run met the call limit on a world of ";
      unknown = true;
    } else if (!end.error.empty()) {
      what = "fails on a world of ";
    }
    if (what.empty()) return true;
    result.failed = number;
    result.unknown = unknown;
    result.what = what + cellsText(world.size());
    result.world = world;
    if (expected) result.modelEnd = endText(*expected, settings.compareRobot);
    result.programEnd = endText(end, settings.compareRobot);
    // Stops the whole walk, so `reached` and `busiest` then cover only the classes up to this one.
    // joinProofShares uses neither when a share has failed.
    return false;
  });
  if (ran) ran(result.ran % kTold);
  return result;
}

std::string encodeProofShare(const ProofShare& share) {
  Encoder out;
  out.number(static_cast<long long>(share.ran));
  // Class numbers start at 0, so -1 is free to mean that no class failed.
  out.number(share.failed ? static_cast<long long>(*share.failed) : -1);
  if (share.failed) {
    out.number(share.unknown ? 1 : 0);
    encodeFailure(out, share);
  }
  std::string places(share.reached.size(), '0');
  for (size_t i = 0; i < places.size(); ++i) places[i] = share.reached[i] != 0 ? '1' : '0';
  out.text(places);
  encodeBusiest(out, share.busiest);
  return out.bytes_;
}

std::optional<ProofShare> decodeProofShare(std::string_view bytes) {
  Decoder in(bytes);
  ProofShare share;
  const long long ran = in.number();
  const long long failed = in.number();
  if (ran < 0 || failed < -1) return std::nullopt;
  share.ran = static_cast<uint64_t>(ran);
  if (failed >= 0) {
    share.failed = static_cast<uint64_t>(failed);
    share.unknown = in.number() != 0;
    if (!decodeFailure(in, share)) return std::nullopt;
  }
  const std::string places = in.text();
  for (const char place : places) share.reached.push_back(place == '1' ? 1 : 0);
  // Bytes left over are refused as well as missing ones, so a result that does not match this
  // layout is not taken for a share.
  if (!decodeBusiest(in, share.busiest) || in.failed || !in.done()) return std::nullopt;
  return share;
}

std::optional<Proof> joinProofShares(const RobotCode& code, const ProofSettings& settings,
                                     const std::vector<std::optional<ProofShare>>& shares) {
  std::vector<unsigned char> reached(code.code.size(), 0);
  std::vector<BusiestWorld> busiest(static_cast<size_t>(settings.cells));
  const ProofShare* first = nullptr;
  for (const std::optional<ProofShare>& share : shares) {
    if (!share || share->reached.size() != reached.size() ||
        share->busiest.size() != busiest.size()) {
      return std::nullopt;
    }
    for (size_t place = 0; place < reached.size(); ++place) reached[place] |= share->reached[place];
    for (size_t size = 0; size < busiest.size(); ++size) {
      const BusiestWorld& mine = share->busiest[size];
      // The first such world in the order of classes, of those with the
      // most calls: shares hand in worlds out of that order.
      if (mine.world.empty()) continue;
      // If world 6 comes from share 0 and world 5 from share 1, both with 40 calls, world 5 is
      // kept, as a single share would have kept it.
      if (busiest[size].world.empty() || mine.calls > busiest[size].calls ||
          (mine.calls == busiest[size].calls && mine.number < busiest[size].number)) {
        busiest[size] = mine;
      }
    }
    // Each share stops at its own first failure, so the lowest number among them is the first
    // failure of all, whatever the number of shares.
    if (share->failed && (first == nullptr || *share->failed < *first->failed)) first = &*share;
  }
  Proof proof;
  if (first != nullptr) {
    proof.verdict = first->unknown ? Verdict::kUnknown : Verdict::kDisproved;
    proof.what = first->what;
    proof.world = first->world;
    proof.modelEnd = first->modelEnd;
    proof.programEnd = first->programEnd;
    return proof;
  }
  proof.busiest = std::move(busiest);
  for (const auto& [place, line] : statementsOf(code)) {
    if (reached[place] == 0 && (proof.idleLines.empty() || proof.idleLines.back() != line)) {
      proof.idleLines.push_back(line);
    }
  }
  return proof;
}

// Share 0 of 1 takes every class. The result can be dereferenced because proveShare sizes its
// vectors from the same code and settings that joinProofShares checks them against.
Proof proveHere(const RobotCode& code, const RobotCode* model, const ProofSettings& settings) {
  std::vector<std::optional<ProofShare>> shares;
  shares.push_back(proveShare(code, model, settings, 0, 1));
  return *joinProofShares(code, settings, shares);
}

// The verdict comes first because it decides the rest: a failure when not proved, else the busiest
// worlds and idle lines.
std::string encodeProof(const Proof& proof) {
  Encoder out;
  out.number(static_cast<int>(proof.verdict));
  if (proof.verdict != Verdict::kProved) {
    encodeFailure(out, proof);
    return out.bytes_;
  }
  encodeBusiest(out, proof.busiest);
  out.number(static_cast<long long>(proof.idleLines.size()));
  for (const int line : proof.idleLines) out.number(line);
  return out.bytes_;
}

std::optional<Proof> decodeProof(std::string_view bytes) {
  Decoder in(bytes);
  Proof proof;
  const long long verdict = in.number();
  // Checked before the cast, so that only the three verdicts a proof can have get through.
  if (verdict != static_cast<int>(Verdict::kProved) &&
      verdict != static_cast<int>(Verdict::kDisproved) &&
      verdict != static_cast<int>(Verdict::kUnknown)) {
    return std::nullopt;
  }
  proof.verdict = static_cast<Verdict>(verdict);
  if (proof.verdict != Verdict::kProved) {
    if (!decodeFailure(in, proof) || !in.done()) return std::nullopt;
    return proof;
  }
  if (!decodeBusiest(in, proof.busiest)) return std::nullopt;
  const long long lines = in.number();
  // Each number takes at least two bytes, a digit and a space, so a count above the size of the
  // input cannot be true.
  if (lines < 0 || static_cast<size_t>(lines) > bytes.size()) return std::nullopt;
  for (long long i = 0; i < lines && !in.failed; ++i) proof.idleLines.push_back(in.integer());
  if (in.failed || !in.done()) return std::nullopt;
  return proof;
}

}  // namespace dodar
