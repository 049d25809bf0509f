// The POSIX host's workers: each a fork of dodar that does one job and
// hands its bytes over a pipe, ends with dodar, and whose standard streams
// go nowhere; and counters in memory that the workers share with dodar.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/posix_platform.h"

namespace dodar {

namespace {

/// Makes this process, a worker just forked from `parent`, end when its
/// parent ends, however that ends (SIGKILL included): a worker left behind
/// would run on, up to the call limit on every case, for nobody. Linux tells
/// a child of its parent's death; elsewhere a worker finishes its work and
/// then finds nobody reading its result.
void endWithParent(pid_t parent) {
#ifdef __linux__
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // The parent may have ended before the request above was made.
  if (::getppid() != parent) ::_exit(1);
}

/// A forked worker and the reading end of its pipe. One destroyed before
/// it finished is ended: nobody would read its result.
class PosixWorker final : public WorkerProcess {
 public:
  PosixWorker(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~PosixWorker() override {
    if (fd_ >= 0) ::close(fd_);
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  PosixWorker(const PosixWorker&) = delete;
  PosixWorker& operator=(const PosixWorker&) = delete;

  int fd() const { return fd_; }

  bool read(std::string& into) override {
    char buffer[1 << 16];
    const ssize_t got = readOnce(fd_, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
      return true;
    }
    readFailed_ = got < 0;
    return false;
  }

  bool finished() override {
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return !readFailed_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_;
  int fd_;
  bool readFailed_ = false;
  bool reaped_ = false;
};

/// Counters in memory that every worker forked after it was made shares
/// with this process; each on a cache line of its own, so that workers
/// raising their own do not slow each other.
class MappedCounters final : public SharedCounters {
 public:
  static std::unique_ptr<SharedCounters> make(size_t count) {
    const size_t bytes = std::max<size_t>(count, 1) * sizeof(Slot);
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return std::unique_ptr<SharedCounters>(
        new MappedCounters(static_cast<Slot*>(memory), count, bytes));
  }
  ~MappedCounters() override { ::munmap(slots_, bytes_); }

  void add(size_t index, uint64_t amount) override {
    if (index < count_) slots_[index].count.fetch_add(amount, std::memory_order_relaxed);
  }
  uint64_t sum() const override {
    uint64_t total = 0;
    for (size_t i = 0; i < count_; ++i) total += slots_[i].count.load(std::memory_order_relaxed);
    return total;
  }

 private:
  struct alignas(64) Slot {
    std::atomic<uint64_t> count;
  };
  static_assert(std::atomic<uint64_t>::is_always_lock_free,
                "a counter shared between processes must not take a lock");
  MappedCounters(Slot* slots, size_t count, size_t bytes)
      : slots_(slots), count_(count), bytes_(bytes) {}

  Slot* slots_;
  size_t count_;
  size_t bytes_;
};

}  // namespace

size_t PosixPlatform::processorCount() {
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  return processors > 0 ? static_cast<size_t>(processors) : 1;
}

std::unique_ptr<WorkerProcess> PosixPlatform::startWorker(
    const std::function<bool(const ByteSink&)>& job) {
  // A worker is a copy of this process: whatever waits in a buffer would
  // be written once by each.
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return nullptr;
  }
  if (pid == 0) {
    endWithParent(parent);
    ::close(ends[0]);
    // What the job writes on the standard streams (a program's `trace`
    // calls) is no part of its result: it goes nowhere.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
      ::dup2(nowhere, STDOUT_FILENO);
      ::dup2(nowhere, STDERR_FILENO);
      ::close(nowhere);
    }
    bool written = false;
    try {
      written = job([&](std::string_view bytes) { return writeAll(ends[1], bytes); });
    } catch (...) {
    }
    // Without running this copy's destructors: those of the workers it
    // inherited would end them.
    ::_exit(written ? 0 : 1);
  }
  ::close(ends[1]);
  return std::make_unique<PosixWorker>(pid, ends[0]);
}

std::optional<std::vector<size_t>> PosixPlatform::readyWorkers(
    const std::vector<WorkerProcess*>& workers, std::optional<std::chrono::milliseconds> timeout) {
  std::vector<pollfd> watched;
  for (WorkerProcess* worker : workers) {
    watched.push_back(pollfd{static_cast<PosixWorker*>(worker)->fd(), POLLIN, 0});
  }
  const int ready =
      ::poll(watched.data(), watched.size(), timeout ? static_cast<int>(timeout->count()) : -1);
  if (ready < 0 && errno != EINTR) return std::nullopt;
  std::vector<size_t> places;
  for (size_t i = 0; i < watched.size(); ++i) {
    if (ready > 0 && watched[i].revents != 0) places.push_back(i);
  }
  return places;
}

std::unique_ptr<SharedCounters> PosixPlatform::sharedCounters(size_t count) {
  std::unique_ptr<SharedCounters> shared = MappedCounters::make(count);
  return shared ? std::move(shared) : Platform::sharedCounters(count);
}

}  // namespace dodar
