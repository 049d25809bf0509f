// The workers' schedule on a host whose workers are fakes: results in the
// jobs' order, nothing for a job that failed or a worker that ended badly,
// no more workers at once than processors, and jobs done here when no
// worker can be started.
#include "grading/workers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/platform/fake_platform.h"

namespace dodar {
namespace {

/// Workers that do their job at once and then hand its bytes over a few
/// at a time; the jobs in `crashing` end badly, and no worker starts for
/// those in `unstarted`.
class WorkerPlatform : public FakePlatform {
 public:
  std::set<size_t> crashing;
  std::set<size_t> unstarted;
  size_t started = 0;
  size_t mostAtOnce = 0;

  size_t processorCount() override { return 2; }

  std::unique_ptr<WorkerProcess> startWorker(
      const std::function<bool(const ByteSink&)>& job) override {
    const size_t index = started++;
    if (unstarted.contains(index)) return nullptr;
    auto worker = std::make_unique<FakeWorker>();
    worker->succeeded = job([&](std::string_view bytes) {
                          worker->bytes += bytes;
                          return true;
                        }) &&
                        !crashing.contains(index);
    return worker;
  }

  std::optional<std::vector<size_t>> readyWorkers(
      const std::vector<WorkerProcess*>& workers,
      std::optional<std::chrono::milliseconds>) override {
    mostAtOnce = std::max(mostAtOnce, workers.size());
    // Only the first is ready: the others wait their turn.
    return std::vector<size_t>{0};
  }

 private:
  struct FakeWorker final : WorkerProcess {
    bool read(std::string& into) override {
      if (bytes.empty()) return false;
      into += bytes.substr(0, 3);
      bytes.erase(0, 3);
      return true;
    }
    bool finished() override { return succeeded; }
    std::string bytes;
    bool succeeded = false;
  };
};

std::vector<std::string> resultsOf(WorkerPlatform& platform, size_t count, size_t& waits) {
  const std::vector<std::unique_ptr<Spool>> spools = inWorkers(
      platform, count,
      [](size_t index, const ByteSink& sink) {
        return sink("job " + std::to_string(index)) && index != 3;
      },
      [&] { ++waits; });
  std::vector<std::string> results;
  for (const std::unique_ptr<Spool>& spool : spools) {
    std::string bytes = "none";
    if (spool) {
      bytes.clear();
      spool->rewind();
      for (int c = spool->get(); c != EOF; c = spool->get()) bytes += static_cast<char>(c);
    }
    results.push_back(bytes);
  }
  return results;
}

TEST(WorkersTest, GiveEachJobsResultInOrderAndNothingForAFailedOne) {
  WorkerPlatform platform;
  platform.crashing = {1};
  size_t waits = 0;
  EXPECT_EQ(resultsOf(platform, 6, waits),
            (std::vector<std::string>{"job 0", "none", "job 2", "none", "job 4", "job 5"}));
  EXPECT_EQ(platform.mostAtOnce, 2u);
  EXPECT_GT(waits, 0u);
}

TEST(WorkersTest, DoHereTheJobsNoWorkerStartsFor) {
  WorkerPlatform platform;
  platform.unstarted = {0, 1, 2, 3};
  size_t waits = 0;
  EXPECT_EQ(resultsOf(platform, 4, waits),
            (std::vector<std::string>{"job 0", "job 1", "job 2", "none"}));
  EXPECT_EQ(waits, 4u);
}

}  // namespace
}  // namespace dodar
