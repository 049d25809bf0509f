// The configurations of two steps compared from the trace's columns alone:
// the strip before each is rebuilt from the run's input and the cells its
// steps changed.
#include "backend/trace_repeats.h"

#include <vector>

namespace dodar {

namespace {

/// The world before step `s` of `run` (from 1; 1 sees the input).
std::vector<int32_t> worldBefore(const Trace& trace, const TraceRun& run, int32_t s,
                                 size_t worldSize) {
  std::vector<int32_t> world(worldSize, 0);
  for (size_t k = 0; k < run.cells.size() && run.offset + k < world.size(); ++k) {
    world[run.offset + k] = run.cells[k];
  }
  for (size_t k = static_cast<size_t>(run.first); k + 1 < static_cast<size_t>(run.first + s); ++k) {
    const int64_t at = int64_t{trace.cellAt[k]} + run.offset;
    if (trace.cellAt[k] != kNoCell && at >= 0 && at < static_cast<int64_t>(world.size())) {
      world[static_cast<size_t>(at)] = trace.cellAfter[k];
    }
  }
  return world;
}

/// The frame of the state in which step `i`'s call stands.
int32_t callFrame(const Trace& trace, size_t i) {
  return trace.isState[trace.op[i]] ? trace.frames[trace.frame[i]].parent : trace.frame[i];
}

/// Whether the frames `a` and `b` stand in the same stack of waiting states.
bool sameStack(const Trace& trace, int32_t a, int32_t b) {
  for (; a >= 0 && b >= 0; a = trace.frames[a].parent, b = trace.frames[b].parent) {
    if (trace.frames[a].state != trace.frames[b].state ||
        trace.frames[a].calledAt != trace.frames[b].calledAt) {
      return false;
    }
  }
  return a < 0 && b < 0;
}

}  // namespace

int32_t repeatedStep(const Trace& trace, const TraceRun& run, size_t worldSize) {
  const int32_t stopped = run.count;
  const std::vector<int32_t> now = worldBefore(trace, run, stopped, worldSize);
  const size_t b = static_cast<size_t>(run.first + stopped - 1);
  int32_t k = 1;
  while (k * 2 < stopped) k *= 2;
  for (; k >= 1; k /= 2) {
    const size_t a = static_cast<size_t>(run.first + k - 1);
    if (trace.line[a] != trace.line[b] || trace.op[a] != trace.op[b]) continue;
    const bool first = k == 1;
    const auto at = [&](const std::vector<int32_t>& column, int32_t initial) {
      return first ? initial : column[a - 1];
    };
    if (at(trace.pos, 0) != trace.pos[b - 1] || at(trace.left, 0) != trace.left[b - 1] ||
        at(trace.right, 0) != trace.right[b - 1] ||
        (first ? -1 : trace.remembered[a - 1]) != trace.remembered[b - 1]) {
      continue;
    }
    if (worldBefore(trace, run, k, worldSize) == now &&
        sameStack(trace, callFrame(trace, a), callFrame(trace, b))) {
      return k;
    }
  }
  return 0;
}

}  // namespace dodar
