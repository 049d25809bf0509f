// The operating-system services that dodar needs, behind one small
// interface: whole-file reading, writing a file in pieces, deleting, the
// same-file test, running a program to its end, workers (copies of this
// process that each do a job) and the command line. Each host has its own
// implementation (posix_platform.h, windows_platform.h, each defined by
// concern in files of their own); failures come back as `IoFailure` values
// with the system's own kind and description.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/io_failure.h"

namespace dodar {

/// How a child process ended.
struct ProcessEnd {
  /// True when a signal ended the process; `code` is then the signal number,
  /// otherwise its exit status.
  bool signalled = false;
  int code = 0;
  /// A request to end this program (SIGINT, SIGTERM, SIGHUP or SIGQUIT;
  /// Ctrl-C or Ctrl-Break on Windows) that came while the process ran and
  /// ended it too; 0 when none came. The caller tidies up and then calls `endByInterruption`.
  int interruption = 0;

  /// Exited normally with status 0.
  bool succeeded() const { return !signalled && code == 0 && interruption == 0; }
};

/// A file being written, a piece at a time, as this host writes text files
/// (each LF as CR LF on Windows). A file destroyed without `close` is closed
/// all the same, without a report: that is the way out after a failure.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  /// Appends `piece`; a failure names "writeFile". Nothing is written after
  /// a failure.
  virtual std::optional<IoFailure> write(std::string_view piece) = 0;

  /// Closes the file, at most once and after the last write; a failure names
  /// "closeFile", and may be that of a write the system had deferred.
  virtual std::optional<IoFailure> close() = 0;

  /// Makes the file this program's standard error from now on, in place
  /// of the one it had; false when the host cannot.
  virtual bool becomeStandardError() { return false; }
};

/// Where bytes go a piece at a time; false when they could not be taken.
using ByteSink = std::function<bool(std::string_view)>;

/// A job being done in a worker: a copy of this process, started by
/// `Platform::startWorker`, whose job's bytes come here through a pipe.
class WorkerProcess {
 public:
  virtual ~WorkerProcess() = default;

  /// Appends to `into` the bytes the job has written since the last call,
  /// waiting for some when none have come; false, with nothing appended,
  /// once no more can come: the job has closed its end, or reading failed.
  virtual bool read(std::string& into) = 0;

  /// After `read` returned false: waits for the worker to end, and tells
  /// whether its job is done: every byte read, the job returned true and
  /// the worker ended normally.
  virtual bool finished() = 0;
};

/// Counters that jobs in workers raise as they go, read by the process
/// that waits for them.
class SharedCounters {
 public:
  virtual ~SharedCounters() = default;
  virtual void add(size_t index, uint64_t amount) = 0;
  /// All the counters' sum.
  virtual uint64_t sum() const = 0;
};

/// The operating system of the host, as the compilation, the class checks
/// and the proofs use it; tests replace it.
class Platform {
 public:
  virtual ~Platform() = default;

  /// The file's text as this host reads text files: every byte on POSIX,
  /// with CR LF turned into LF on Windows; failures name "openFile". A file
  /// of more than `kLargestSource` bytes is refused before it is read
  /// (`sourceTooLarge`).
  virtual std::variant<std::string, IoFailure> readFile(const std::string& path) = 0;

  /// As `readFile`, but a symbolic link at the name is refused unread
  /// (`notAFileOfItsOwn`: "is a symbolic link, not read without
  /// --follow-links"), so that a program handed in for checking cannot show
  /// the file it points to. Hosts without links read as `readFile` does.
  virtual std::variant<std::string, IoFailure> readFileRefusingLinks(const std::string& path) {
    return readFile(path);
  }

  /// Creates or truncates the file and opens it for writing; a failure names
  /// "openFile". Only a regular file of its own is written: a symbolic link
  /// (even a dangling one), a folder, a pipe, a device or a file with other
  /// hard links at that name is refused untouched, and opening never blocks.
  virtual std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) = 0;

  /// Creates or truncates the file, writes `text` to it and closes it;
  /// failures name "openFile", "writeFile" or "closeFile".
  std::optional<IoFailure> writeFile(const std::string& path, std::string_view text) {
    std::variant<std::unique_ptr<OutputFile>, IoFailure> created = createFile(path);
    if (IoFailure* failure = std::get_if<IoFailure>(&created)) return std::move(*failure);
    OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(created);
    if (std::optional<IoFailure> failure = file.write(text)) return failure;
    return file.close();
  }

  /// Removes the file; a failure names "DeleteFile" and no file.
  virtual std::optional<IoFailure> deleteFile(const std::string& path) = 0;

  /// True when both names lead to one existing file.
  virtual bool isSameExistingFile(const std::string& first, const std::string& second) = 0;

  /// Starts `argv[0]`, found on the program search path, with the arguments
  /// `argv` (no shell), sharing this process's streams, folder and
  /// environment, and waits until it ends. A failure to start names
  /// "runProcess" and the program; a failure to wait names "waitForProcess".
  /// The process starts with every signal at its default disposition (those
  /// of the four above that the caller ignores stay ignored) and
  /// none blocked. Such a request to end this program while it runs ends the
  /// process and all it started, and is returned as `interruption`.
  virtual std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) = 0;

  /// From now on, a request to end this program (SIGINT, SIGTERM, SIGHUP or
  /// SIGQUIT on POSIX, Ctrl-C or Ctrl-Break on Windows; those the caller
  /// ignores stay ignored) is noted instead of ending it at once, so that a
  /// file it writes can be deleted first; `interruption` tells the first.
  virtual void holdInterruptions() = 0;

  /// The first request to end noted since `holdInterruptions`, as
  /// `endByInterruption` takes it; 0 while none came.
  virtual int interruption() = 0;

  /// Ends this program as `interruption` (from `ProcessEnd`) would have ended
  /// it without a handler, so that its caller sees the usual status.
  virtual void endByInterruption(int interruption) = 0;

  /// How many workers keep this host's processors busy; 1 where it cannot
  /// tell.
  virtual size_t processorCount() { return 1; }

  /// Starts `job` in a worker: a copy of this process that ends when this
  /// one ends, whose standard output and error go nowhere, and whose job's
  /// sink hands its bytes to the returned process. Nothing where this host
  /// has no such copies (only POSIX has them) or none can be made now: the
  /// caller then does the job itself.
  virtual std::unique_ptr<WorkerProcess> startWorker(const std::function<bool(const ByteSink&)>&) {
    return nullptr;
  }

  /// Waits until some of `workers` have bytes to read or have ended, at
  /// most `timeout` when one is given, and gives their places in
  /// `workers`, in order; nothing when the waiting failed.
  virtual std::optional<std::vector<size_t>> readyWorkers(
      const std::vector<WorkerProcess*>& workers, std::optional<std::chrono::milliseconds> timeout);

  /// `count` counters, all 0, that jobs in workers may raise and this
  /// process read while they run: on POSIX in memory that the workers share
  /// with it.
  virtual std::unique_ptr<SharedCounters> sharedCounters(size_t count);

  /// From now on standard error goes to a file created at `path` (as
  /// `createFile` creates files: a regular file of its own only); a
  /// failure names "openFile".
  std::optional<IoFailure> standardErrorTo(const std::string& path);

  /// The name this program was started by (its path as invoked), for the
  /// commands it shows; "dodar" when it is not known.
  virtual std::string invokedAs() { return "dodar"; }

  /// Whether standard error is a terminal, where a line that tells how far
  /// long work has come may be shown and rubbed out again.
  virtual bool standardErrorIsTerminal() { return false; }

  /// Whether standard input is a terminal, whose reader must not be kept
  /// waiting for more than a run reads.
  virtual bool standardInputIsTerminal() { return false; }

  /// The absolute path of this program's own executable file, where the
  /// host tells it (from it, the files installed beside it are found);
  /// nothing elsewhere.
  virtual std::optional<std::string> executablePath() { return std::nullopt; }
};

/// The largest source read: every line and column of a source this size
/// stays inside an `int`.
constexpr uint64_t kLargestSource = 2147483647;

/// The refusal of a source of `size` bytes, more than `kLargestSource`.
inline IoFailure sourceTooLarge(const std::string& path, uint64_t size) {
  return IoFailure{path, "openFile", IoFailureKind::ResourceExhausted,
                   "the source has " + std::to_string(size) + " bytes; the limit is " +
                       std::to_string(kLargestSource)};
}

/// The refusal to write at a name that stands for something other than a
/// regular file of its own; `why` says what it is ("is a symbolic link").
inline IoFailure notAFileOfItsOwn(const std::string& path, std::string why) {
  return IoFailure{path, "openFile", IoFailureKind::InappropriateType, std::move(why)};
}

/// The implementation for the host this program was built for.
Platform& hostPlatform();

/// The program's arguments after its name, as UTF-8 on Windows (taken from
/// the wide command line) and as given on POSIX.
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// The failure of `operation` for a system error code of this host (errno on
/// POSIX, a Win32 error code on Windows), with the host's kind and
/// description for that code.
IoFailure systemFailure(int errorCode, std::optional<std::string> fileName, std::string operation);

}  // namespace dodar
