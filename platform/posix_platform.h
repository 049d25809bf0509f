// The POSIX host's `Platform`, for the files that define it, each one
// concern: files (posix_files.cc), gcc and the requests to end while it runs
// (posix_processes.cc), workers (posix_workers.cc), errno's kinds and texts
// (posix_errors.cc), and the rest of the host (posix_platform.cc).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace dodar {

/// Writes all of `text` to `fd`, resuming after short writes and
/// interruptions; false, with errno set, when a write fails.
bool writeAll(int fd, std::string_view text);

/// One read, tried again when a signal interrupts it.
ssize_t readOnce(int fd, char* into, size_t count);

class PosixPlatform final : public Platform {
 public:
  std::variant<std::string, IoFailure> readFile(const std::string& path) override;
  std::variant<std::string, IoFailure> readFileRefusingLinks(const std::string& path) override;
  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(const std::string& path) override;
  std::optional<IoFailure> deleteFile(const std::string& path) override;
  bool isSameExistingFile(const std::string& first, const std::string& second) override;

  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override;
  void holdInterruptions() override;
  int interruption() override;
  void endByInterruption(int interruption) override;

  size_t processorCount() override;
  std::unique_ptr<WorkerProcess> startWorker(
      const std::function<bool(const ByteSink&)>& job) override;
  std::optional<std::vector<size_t>> readyWorkers(
      const std::vector<WorkerProcess*>& workers,
      std::optional<std::chrono::milliseconds> timeout) override;
  std::unique_ptr<SharedCounters> sharedCounters(size_t count) override;

  bool standardErrorIsTerminal() override;
  bool standardInputIsTerminal() override;
  std::string invokedAs() override;
  std::optional<std::string> executablePath() override;

  /// argv[0], as the command line gave it.
  std::string invokedName;

 private:
  /// `readFile`, with `flags` added to those of the open.
  std::variant<std::string, IoFailure> readFileWith(const std::string& path, int flags);
};

}  // namespace dodar
