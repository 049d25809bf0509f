// What every host's `Platform` shares: the counters of a host whose workers
// (if any) share this process's memory, the waiting of a host without
// workers of its own, and sending standard error to a file.
#include "platform/platform.h"

namespace dodar {

namespace {

/// Counters in this process's own memory, for work done in it.
class PlainCounters final : public SharedCounters {
 public:
  explicit PlainCounters(size_t count) : counts_(count, 0) {}
  void add(size_t index, uint64_t amount) override { counts_.at(index) += amount; }
  uint64_t sum() const override {
    uint64_t total = 0;
    for (const uint64_t count : counts_) total += count;
    return total;
  }

 private:
  std::vector<uint64_t> counts_;
};

}  // namespace

std::optional<std::vector<size_t>> Platform::readyWorkers(
    const std::vector<WorkerProcess*>& workers, std::optional<std::chrono::milliseconds>) {
  // A host that starts no workers is never asked; any worker it had would
  // be read until it blocks.
  std::vector<size_t> all(workers.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

std::optional<IoFailure> Platform::standardErrorTo(const std::string& path) {
  std::variant<std::unique_ptr<OutputFile>, IoFailure> created = createFile(path);
  if (IoFailure* failure = std::get_if<IoFailure>(&created)) return std::move(*failure);
  if (!std::get<std::unique_ptr<OutputFile>>(created)->becomeStandardError()) {
    return IoFailure{path, "openFile", IoFailureKind::UnsupportedOperation,
                     "standard error cannot be sent to a file here"};
  }
  return std::nullopt;
}

std::unique_ptr<SharedCounters> Platform::sharedCounters(size_t count) {
  return std::make_unique<PlainCounters>(count);
}

}  // namespace dodar
