// The runtime's reader of the worlds, zevarev_read_worlds, behind a C++
// callback. The reader is C and comes back to its caller by longjmp, so no
// exception may pass through it: the taker's is caught at the edge, stops
// the reading, and is thrown again once the reader has returned.
#include "backend/input_worlds.h"

#include <exception>

#include "runtime/interpreter.h"

namespace dodar {

namespace {

struct Taking {
  const std::function<bool(InputWorld&)>& take;
  std::exception_ptr thrown;
};

int takeWorld(void* data, int run, int size, const int* cells, int count) {
  auto& taking = *static_cast<Taking*>(data);
  if (taking.thrown) return 0;
  try {
    InputWorld world{run, size, std::span<const int>(cells, cells != nullptr ? count : 0),
                     size <= 0 || count == size};
    return taking.take(world) ? 1 : 0;
  } catch (...) {
    taking.thrown = std::current_exception();
    return 0;
  }
}

}  // namespace

std::vector<int> InputWorld::moveCells() {
  std::vector<int> copy(cells.begin(), cells.end());
  cells = {};
  zevarev_let_world_go();
  return copy;
}

WorldsEnd readInputWorlds(const std::function<bool(InputWorld&)>& take) {
  Taking taking{take, nullptr};
  const int outcome = zevarev_read_worlds(takeWorld, &taking);
  if (taking.thrown) std::rethrow_exception(taking.thrown);
  return outcome > 0    ? WorldsEnd::kAll
         : outcome == 0 ? WorldsEnd::kInputError
                        : WorldsEnd::kStopped;
}

std::optional<InputLeftFacts> inputLeft(bool mayWait) {
  zevarev_input_rest rest;
  if (zevarev_read_rest(mayWait ? 1 : 0, &rest) == 0) return std::nullopt;
  InputLeftFacts facts;
  facts.runs = rest.runs;
  facts.lastSize = rest.size;
  facts.left = rest.text;
  facts.more = rest.more != 0;
  facts.offset = rest.offset;
  return facts;
}

}  // namespace dodar
