// The workers' schedule: start jobs in order while fewer than the host's
// processors run, keep what each hands over in a spool of its own, and take
// a result only from a worker that ended well having handed over all of it.
#include "grading/workers.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace dodar {

std::vector<std::unique_ptr<Spool>> inWorkers(
    Platform& platform, size_t count, const std::function<bool(size_t, const ByteSink&)>& work,
    const std::function<void()>& whileWaiting) {
  std::vector<std::unique_ptr<Spool>> results(count);
  const size_t most = std::max<size_t>(platform.processorCount(), 1);
  struct Running {
    std::unique_ptr<WorkerProcess> process;
    size_t index;
    // What the worker has handed over so far, kept on disk: a result of a
    // million cases is not held in memory.
    std::unique_ptr<Spool> bytes;
    bool kept;
  };
  std::vector<Running> running;
  size_t next = 0;
  while (next < count || !running.empty()) {
    while (next < count && running.size() < most) {
      const size_t index = next++;
      std::unique_ptr<WorkerProcess> process =
          platform.startWorker([&](const ByteSink& sink) { return work(index, sink); });
      if (!process) {
        // No worker: the job is done here, without the shelter.
        auto spool = std::make_unique<Spool>();
        if (work(index, [&](std::string_view bytes) { return spool->append(bytes); })) {
          results[index] = std::move(spool);
        }
        if (whileWaiting) whileWaiting();
        continue;
      }
      running.push_back(Running{std::move(process), index, std::make_unique<Spool>(), true});
    }
    if (running.empty()) continue;
    std::vector<WorkerProcess*> watched;
    for (const Running& worker : running) watched.push_back(worker.process.get());
    const std::optional<std::vector<size_t>> ready =
        platform.readyWorkers(watched, whileWaiting ? std::optional(std::chrono::milliseconds(250))
                                                    : std::nullopt);
    if (!ready) break;
    if (whileWaiting) whileWaiting();
    // From the last, so that taking a worker out moves none still to be read.
    for (auto at = ready->rbegin(); at != ready->rend(); ++at) {
      Running& worker = running[*at];
      std::string piece;
      if (worker.process->read(piece)) {
        worker.kept = worker.kept && worker.bytes->append(piece);
        continue;
      }
      if (worker.process->finished() && worker.kept)
        results[worker.index] = std::move(worker.bytes);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(*at));
    }
  }
  return results;
}

}  // namespace dodar
