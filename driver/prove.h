// Proofs on every small world. A program sees the numbers of the rocks only
// through the tilt tests, which compare the grippers' numbers (an empty
// gripper counts as 0), and through emptiness (0 is an empty cell); every
// other operation moves numbers without looking at them. Two worlds of the
// same size whose cells have the same order pattern (which cells are equal,
// which smaller, where 0 falls among them) are therefore run alike step for
// step, and their ends correspond number for number. So the worlds of 1 to
// N cells, with any numbers, fall into finitely many classes, and running
// one world of each class (its representative) runs them all.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "driver/command_line.h"
#include "driver/platform.h"

namespace dodar {

/// The most cells a proof may take: 7,685,704 classes of worlds, some
/// minutes of runs.
constexpr int kMostProofCells = 8;

/// Calls `each` with the representative of every class of worlds of 1 to
/// `cells` cells, in order: fewer cells first, then fewer distinct numbers
/// below 0, then fewer distinct numbers above 0, then the cells compared
/// from the left. In a representative the numbers above 0 are 1, 2, 3, ...
/// and those below 0 are -1, -2, ..., each used at least once; 0 is an empty
/// cell. `each` returns false to stop.
void forEachWorldClass(int cells, const std::function<bool(const std::vector<int>&)>& each);

/// Proves each program of the invocation equal to its model on every world
/// of 1 to N cells, or, without a model, free of run-time errors there;
/// otherwise shows the first world of the order above where it is not.
/// Returns 0 when every program is proved, 1 when any is not (or does not
/// compile, or a run met the call limit), and 2, having proved nothing,
/// for a model that cannot be read or does not compile or an N out of range.
int provePrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                  std::ostream& diagnostics);

}  // namespace dodar
