// Proofs on every small world. A program sees the numbers of the rocks only
// through the tilt tests, which compare the grippers' numbers (an empty
// gripper counts as 0), and through emptiness (0 is an empty cell); every
// other operation moves numbers without looking at them. Two worlds of the
// same size whose cells have the same order pattern (which cells are equal,
// which smaller, where 0 falls among them) are therefore run alike step for
// step, and their ends correspond number for number. So the worlds of 1 to
// N cells, with any numbers, fall into finitely many classes, and running
// one world of each class (its representative) runs them all.
//
// This file holds the proof of one program, as --prove and a cases file's
// "prove:" line both make it; how each shows it is theirs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/robot_code.h"
#include "grading/case_check.h"

namespace dodar {

/// Calls `each` with the representative of every class of worlds of 1 to
/// `cells` cells, in order: fewer cells first, then fewer distinct numbers
/// below 0, then fewer distinct numbers above 0, then the cells compared
/// from the left. In a representative the numbers above 0 are 1, 2, 3, ...
/// and those below 0 are -1, -2, ..., each used at least once; 0 is an empty
/// cell. `each` returns false to stop.
void forEachWorldClass(int cells, const std::function<bool(const std::vector<int>&)>& each);

/// How many classes of worlds there are of 1 to `cells` cells (1 to
/// kMostProofCells).
uint64_t worldClassCount(int cells);

struct ProofSettings {
  /// Every world of 1 to `cells` cells.
  int cells = 0;
  unsigned long long maxCalls = kDefaultMaxCalls;
  /// Whether the robot and its grippers must end as the model's do too.
  bool compareRobot = false;
};

/// A world, its number in the order of classes, and the calls a run on it
/// made.
struct BusiestWorld {
  unsigned long long calls = 0;
  uint64_t number = 0;
  std::vector<int> world;
};

/// What one share of a proof found: the share takes every k-th class in
/// order and stops at its first class that fails.
struct ProofShare {
  /// The number, in the order of classes, of the first class of this share
  /// that failed; none when none did.
  std::optional<uint64_t> failed;
  /// Of that class: whether it is unknown (a run met the call limit) rather
  /// than wrong, what went wrong, its world and how both runs ended.
  bool unknown = false;
  std::string what;
  std::vector<int> world;
  std::optional<std::string> modelEnd;
  std::string programEnd;
  /// How many classes this share ran.
  uint64_t ran = 0;
  /// The places of the program's statements that ran (1) on its worlds.
  std::vector<unsigned char> reached;
  /// For each size of world from 1 cell, the world of this share on which
  /// the program made the most calls.
  std::vector<BusiestWorld> busiest;
};

/// Share `share` of `shares` of the proof of `code`, against `model` when
/// there is one. `ran`, when given, is told now and then how many more
/// classes the share has run.
ProofShare proveShare(const RobotCode& code, const RobotCode* model, const ProofSettings& settings,
                      size_t share, size_t shares, const std::function<void(uint64_t)>& ran = {});

/// A share as bytes, to hand from a worker to the report, and back.
std::string encodeProofShare(const ProofShare& share);
std::optional<ProofShare> decodeProofShare(std::string_view bytes);

/// The proof of a program, its shares put together.
struct Proof {
  /// kProved, kDisproved or kUnknown.
  Verdict verdict = Verdict::kProved;
  /// When not proved: the first failing class's what, world and ends.
  std::string what;
  std::vector<int> world;
  std::optional<std::string> modelEnd;
  std::string programEnd;
  /// When proved: the busiest world of each size, and the lines of the
  /// statements that no world ran.
  std::vector<BusiestWorld> busiest;
  std::vector<int> idleLines;
};

/// The proof of `code` from all its shares; nothing when a share is
/// missing or does not fit the program (a worker that stopped).
std::optional<Proof> joinProofShares(const RobotCode& code, const ProofSettings& settings,
                                     const std::vector<std::optional<ProofShare>>& shares);

/// The proof of `code` in this process, its shares one after the other.
Proof proveHere(const RobotCode& code, const RobotCode* model, const ProofSettings& settings);

/// A proof as bytes, for a worker's result, and back.
std::string encodeProof(const Proof& proof);
std::optional<Proof> decodeProof(std::string_view bytes);

/// "1 cell" or "N cells".
std::string cellsText(size_t cells);

/// A world as the simulator reads it: its size, then its cells.
std::string worldText(const std::vector<int>& world);

}  // namespace dodar
