// The POSIX implementation of `Platform`: plain file descriptors (there is no
// text mode to undo, so sources are read byte for byte), posix_spawnp for
// gcc, and errno turned into a kind and strerror's text right after each
// failing call, before anything else can change errno.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>

#include "platform/platform.h"

extern char** environ;

namespace dodar {

namespace {

IoFailureKind kindOfErrno(int code) {
  switch (code) {
    case EEXIST:
      return IoFailureKind::AlreadyExists;
    case ENOTEMPTY:
      return IoFailureKind::UnsatisfiedConstraints;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ESRCH:
    case ECHILD:
      return IoFailureKind::NoSuchThing;
    case EBUSY:
    case ETXTBSY:
    case EDEADLK:
      return IoFailureKind::ResourceBusy;
    case ENOSPC:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case EDQUOT:
    case EFBIG:
    case EMLINK:
    case E2BIG:
    case EAGAIN:
    case ENOBUFS:
      return IoFailureKind::ResourceExhausted;
    case EACCES:
    case EPERM:
    case EROFS:
      return IoFailureKind::PermissionDenied;
    case EISDIR:
    case ENOEXEC:
      return IoFailureKind::InappropriateType;
    case EINVAL:
    case EBADF:
    case ENAMETOOLONG:
    case ELOOP:
    case EFAULT:
      return IoFailureKind::InvalidArgument;
    case EIO:
      return IoFailureKind::HardwareFault;
    case EINTR:
      return IoFailureKind::Interrupted;
    case ENOSYS:
    case EOPNOTSUPP:
    case EXDEV:
    case ESPIPE:
      return IoFailureKind::UnsupportedOperation;
    case ETIMEDOUT:
      return IoFailureKind::TimeExpired;
    case EPIPE:
    case ECONNRESET:
    case ENOLINK:
      return IoFailureKind::ResourceVanished;
    case EPROTO:
    case EPROTONOSUPPORT:
      return IoFailureKind::ProtocolError;
    default:
      return IoFailureKind::OtherError;
  }
}

// Writes all of `text`, resuming after short writes and interruptions.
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

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// One read, tried again when a signal interrupts it.
ssize_t readOnce(int fd, char* into, size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads the file into `content`: the `expected` bytes it had when it was
// opened straight into the string's memory, then whatever it has grown by
// since, stopping once `content` holds more than `limit` bytes; false with
// errno set on failure.
bool readAll(int fd, std::string& content, size_t expected, uint64_t limit) {
  content.resize(expected);
  size_t filled = 0;
  while (filled < expected) {
    const ssize_t got = readOnce(fd, content.data() + filled, expected - filled);
    if (got < 0) return false;
    if (got == 0) break;  // the file shrank meanwhile
    filled += static_cast<size_t>(got);
  }
  content.resize(filled);
  if (filled < expected) return true;
  char buffer[1 << 16];
  while (content.size() <= limit) {
    const ssize_t got = readOnce(fd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    content.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// The signals that ask dodar to end while gcc runs. The terminal's Ctrl-C
// and Ctrl-\ reach only dodar's process group, not gcc's own.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The child's process group while one runs, 0 otherwise, and the first ending
// signal caught meanwhile; the handler reads and writes nothing else.
volatile sig_atomic_t runningGroup = 0;
volatile sig_atomic_t caughtSignal = 0;
// Set by holdInterruptions: a request noted before a child starts is kept
// for the caller, not forgotten when the child's watch begins and ends.
bool interruptionsHeld = false;

// Passes the request on to the child and all it started (gcc runs cc1, as
// and ld), so none of them goes on as an orphan; the waiting loop then sees
// the child end. A process of the group that was stopped (a background
// process writing to a terminal set to stop it) acts on the signal only once
// continued, so it is continued, as a shell does. Only async-signal-safe
// calls, and errno is left as it was.
void onEndingSignal(int signal) {
  const int savedErrno = errno;
  if (caughtSignal == 0) caughtSignal = signal;
  if (runningGroup > 0) {
    ::kill(-static_cast<pid_t>(runningGroup), signal);
    ::kill(-static_cast<pid_t>(runningGroup), SIGCONT);
  }
  errno = savedErrno;
}

// Sets onEndingSignal for each ending signal that the caller does not
// ignore; `saved` receives the actions before, `ignored` which of them were
// SIG_IGN.
void catchEndingSignals(struct sigaction* saved, bool* ignored) {
  struct sigaction handler {};
  handler.sa_handler = onEndingSignal;
  sigemptyset(&handler.sa_mask);
  for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
    ::sigaction(kEndingSignals[k], nullptr, &saved[k]);
    // A caller that ignores the signal (nohup, a background job of a shell
    // without job control) means it for gcc too.
    ignored[k] = saved[k].sa_handler == SIG_IGN;
    if (!ignored[k]) ::sigaction(kEndingSignals[k], &handler, nullptr);
  }
}

#ifdef __linux__
// The supervisor between dodar and gcc (see ChildWatch::spawn) has lost
// dodar: it ends its whole process group, gcc and all gcc started.
void onParentGone(int) {
  ::kill(0, SIGKILL);
  ::_exit(127);
}

// What runs in the supervisor, the leader of a process group of its own:
// it starts argv with every signal at its default (but the ending signals
// that dodar's caller ignores, `ignored`) and none blocked, waits for it
// and ends as it ended. The system sends it SIGUSR1 when dodar ends, however
// dodar ends, even by SIGKILL, and it then ends the group. An error of
// starting goes to dodar through `report`, which exec closes.
[[noreturn]] void supervise(pid_t dodar, int report, char* const* argv, const bool* ignored) {
  ::setpgid(0, 0);
  struct sigaction gone {};
  gone.sa_handler = onParentGone;
  sigemptyset(&gone.sa_mask);
  ::sigaction(SIGUSR1, &gone, nullptr);
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ::sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
  if (::getppid() != dodar) onParentGone(SIGUSR1);
  // The requests to end that dodar passes on to the group are gcc's to
  // act on; the supervisor ends when gcc does.
  for (int signal : kEndingSignals) ::signal(signal, SIG_IGN);
  const pid_t gcc = ::fork();
  if (gcc < 0) {
    const int failure = errno;
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
  }
  if (gcc == 0) {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (signal == SIGKILL || signal == SIGSTOP) continue;
      bool keep = false;
      for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
        if (kEndingSignals[k] == signal && ignored[k]) keep = true;
      }
      if (!keep) ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvp(argv[0], argv);
    const int failure = errno;
    (void)!::write(report, &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(report);
  int status = 0;
  while (::waitpid(gcc, &status, 0) < 0) {
    if (errno != EINTR) ::_exit(127);
  }
  if (WIFEXITED(status)) ::_exit(WEXITSTATUS(status));
  // Ended by the signal that ended gcc, without a core file of its own.
  const int signal = WTERMSIG(status);
  const struct rlimit noCore {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}
#endif

// Starts a child and watches over it: from the start until `finish`, an ending
// signal is passed on to the child's process group instead of ending dodar at
// once, so that dodar can still delete the C file; and SIGCHLD is at its
// default, since a caller that ignores it (inherited across exec) would make
// the system reap the child before it can be waited for.
class ChildWatch {
 public:
  ChildWatch() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    // Blocked while the handlers change and the child starts, so that a
    // signal is either passed on to the running child or kept for later.
    ::sigprocmask(SIG_BLOCK, &ending, &savedMask_);
    catchEndingSignals(savedActions_, ignored_);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGCHLD, &byDefault, &savedChildAction_);
    if (!interruptionsHeld) caughtSignal = 0;
  }
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;
  ~ChildWatch() { finish(); }

  // posix_spawnp in a process group of its own (so that the whole group can
  // be ended), with every signal at its default (but those the caller
  // ignores, above) and none blocked: an ignored SIGCHLD or SIGINT, or a
  // blocked signal, would otherwise pass on to gcc, which cannot wait for its
  // own children without SIGCHLD. Returns 0 or the error number.
  int spawn(pid_t* child, char* const* argv) {
#ifdef __linux__
    // On Linux a supervisor stands between dodar and gcc (see supervise),
    // so that gcc and all it started end with dodar whatever ends dodar.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t dodar = ::getpid();
    const pid_t supervisor = ::fork();
    if (supervisor < 0) {
      const int failure = errno;
      ::close(report[0]);
      ::close(report[1]);
      return failure;
    }
    if (supervisor == 0) {
      ::close(report[0]);
      supervise(dodar, report[1], argv, ignored_);
    }
    // Also set here, so that a request passed on at once finds the group.
    ::setpgid(supervisor, supervisor);
    ::close(report[1]);
    int failure = 0;
    const ssize_t got = readOnce(report[0], reinterpret_cast<char*>(&failure), sizeof failure);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
      int status = 0;
      while (::waitpid(supervisor, &status, 0) < 0 && errno == EINTR) {
      }
      return failure;
    }
    *child = supervisor;
#else
    posix_spawnattr_t attributes;
    if (const int failure = ::posix_spawnattr_init(&attributes)) return failure;
    sigset_t toDefault;
    sigfillset(&toDefault);
    // These two have no disposition to set.
    sigdelset(&toDefault, SIGKILL);
    sigdelset(&toDefault, SIGSTOP);
    for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
      if (ignored_[k]) sigdelset(&toDefault, kEndingSignals[k]);
    }
    sigset_t none;
    sigemptyset(&none);
    int failure = ::posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    if (failure == 0) failure = ::posix_spawnattr_setsigdefault(&attributes, &toDefault);
    if (failure == 0) failure = ::posix_spawnattr_setsigmask(&attributes, &none);
    if (failure == 0) failure = ::posix_spawnattr_setpgroup(&attributes, 0);
    if (failure == 0) failure = ::posix_spawnp(child, argv[0], nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failure != 0) return failure;
#endif
    runningGroup = static_cast<sig_atomic_t>(*child);
    // A signal that came while it started is handled now, and reaches it.
    ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    unblocked_ = true;
    return 0;
  }

  // Puts back what the constructor changed, at most once; returns the ending
  // signal caught meanwhile, 0 when none came.
  int finish() {
    if (finished_) return 0;
    finished_ = true;
    if (unblocked_) {
      sigset_t ending;
      sigemptyset(&ending);
      for (int signal : kEndingSignals) sigaddset(&ending, signal);
      ::sigprocmask(SIG_BLOCK, &ending, nullptr);
    }
    runningGroup = 0;
    const int caught = caughtSignal;
    if (!interruptionsHeld) caughtSignal = 0;
    ::sigaction(SIGCHLD, &savedChildAction_, nullptr);
    for (size_t k = 0; k < std::size(kEndingSignals); ++k) {
      if (!ignored_[k]) ::sigaction(kEndingSignals[k], &savedActions_[k], nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    return caught;
  }

 private:
  sigset_t savedMask_;
  struct sigaction savedActions_[std::size(kEndingSignals)];
  bool ignored_[std::size(kEndingSignals)] = {};
  struct sigaction savedChildAction_;
  bool unblocked_ = false;
  bool finished_ = false;
};

// The C file, written through its descriptor as the pieces come.
class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  std::optional<IoFailure> write(std::string_view piece) override {
    if (!writeAll(fd_, piece)) return systemFailure(errno, path_, "writeFile");
    return std::nullopt;
  }

  bool becomeStandardError() override {
    std::fflush(stderr);
    return ::dup2(fd_, STDERR_FILENO) == STDERR_FILENO;
  }

  std::optional<IoFailure> close() override {
    const int fd = fd_;
    fd_ = -1;
    // close may report a failure of writing that was deferred (NFS, quotas).
    if (::close(fd) != 0) return systemFailure(errno, path_, "closeFile");
    return std::nullopt;
  }

 private:
  int fd_;
  std::string path_;
};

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
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return std::unique_ptr<SharedCounters>(new MappedCounters(static_cast<Slot*>(memory), count, bytes));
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
  MappedCounters(Slot* slots, size_t count, size_t bytes) : slots_(slots), count_(count), bytes_(bytes) {}

  Slot* slots_;
  size_t count_;
  size_t bytes_;
};

class PosixPlatform final : public Platform {
 public:
  std::variant<std::string, IoFailure> readFile(const std::string& path) override {
    return readFileWith(path, 0);
  }

  std::variant<std::string, IoFailure> readFileRefusingLinks(const std::string& path) override {
    // Refused by the open itself, so that no link can be put in between.
    return readFileWith(path, O_NOFOLLOW);
  }

  std::variant<std::string, IoFailure> readFileWith(const std::string& path, int flags) {
    // Opened without waiting: a named pipe would otherwise block the open
    // until some writer appears, which may be never.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0) {
      return notAFileOfItsOwn(path, "is a symbolic link, not read without --follow-links");
    }
    if (fd < 0) return systemFailure(errno, path, "openFile");
    int failure = 0;
    std::string content;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      failure = errno;
    } else if (S_ISDIR(info.st_mode)) {
      failure = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      // A pipe or a device has no end that a source could be read to.
      ::close(fd);
      return IoFailure{path, "openFile", IoFailureKind::InappropriateType, "not a regular file"};
    } else if (static_cast<uint64_t>(info.st_size) > kLargestSource) {
      ::close(fd);
      return sourceTooLarge(path, static_cast<uint64_t>(info.st_size));
    } else {
      try {
        if (!readAll(fd, content, static_cast<size_t>(info.st_size), kLargestSource)) {
          failure = errno;
        }
      } catch (const std::bad_alloc&) {
        failure = ENOMEM;
      }
    }
    ::close(fd);
    if (failure != 0) return systemFailure(failure, path, "openFile");
    if (content.size() > kLargestSource) return sourceTooLarge(path, content.size());
    return content;
  }

  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    // One open both creates and checks, so nothing can be swapped in between:
    // O_NOFOLLOW refuses a link at the name (a dangling one too, which would
    // otherwise create its target elsewhere), O_NONBLOCK keeps a named pipe
    // from holding the open for ever, and without O_TRUNC nothing is lost
    // before the opened file has been looked at. Only a regular file with no
    // other name is then emptied and written.
    // O_NOCTTY: a terminal opened here must not become dodar's own.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), kFlags, 0666);
    if (fd < 0) {
      const int code = errno;
      struct stat info;
      // ELOOP is how O_NOFOLLOW refuses a link, ENXIO how O_NONBLOCK refuses
      // a pipe that nobody reads; the report says what stands there.
      if ((code == ELOOP || code == ENXIO) && ::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) return notAFileOfItsOwn(path, "is a symbolic link");
        if (!S_ISREG(info.st_mode)) return notAFileOfItsOwn(path, "not a regular file");
      }
      return systemFailure(code, path, "openFile");
    }
    auto file = std::make_unique<PosixOutputFile>(fd, path);
    struct stat info;
    if (::fstat(fd, &info) != 0) return systemFailure(errno, path, "openFile");
    if (!S_ISREG(info.st_mode)) return notAFileOfItsOwn(path, "not a regular file");
    if (info.st_nlink > 1) return notAFileOfItsOwn(path, "has other hard links");
    const int flags = ::fcntl(fd, F_GETFL);
    // An empty file is left as it is: on some file systems (ext4) emptying a
    // file marks it as one being replaced, and its close then waits for the
    // whole text to be put on disk.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (info.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
      return systemFailure(errno, path, "openFile");
    }
    return file;
  }

  std::optional<IoFailure> deleteFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return systemFailure(errno, std::nullopt, "DeleteFile");
    return std::nullopt;
  }

  bool isSameExistingFile(const std::string& first, const std::string& second) override {
    struct stat a;
    struct stat b;
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }

  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override {
    if (argv.empty()) return systemFailure(EINVAL, std::nullopt, "runProcess");
    std::vector<char*> pointers;
    for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);

    ChildWatch watch;
    pid_t child = 0;
    const int started = watch.spawn(&child, pointers.data());
    if (started != 0) return systemFailure(started, argv[0], "runProcess");

    int status = 0;
    int waitFailure = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) {
        waitFailure = errno;
        break;
      }
    }
    const int interruption = watch.finish();
    if (waitFailure != 0) return systemFailure(waitFailure, std::nullopt, "waitForProcess");
    if (WIFSIGNALED(status)) return ProcessEnd{true, WTERMSIG(status), interruption};
    if (WIFEXITED(status)) return ProcessEnd{false, WEXITSTATUS(status), interruption};
    // Without WUNTRACED waitpid reports only ended children; anything else is
    // not an ending that could count as success.
    return systemFailure(EINVAL, std::nullopt, "waitForProcess");
  }

  void holdInterruptions() override {
    interruptionsHeld = true;
    struct sigaction saved[std::size(kEndingSignals)];
    bool ignored[std::size(kEndingSignals)];
    catchEndingSignals(saved, ignored);
  }

  int interruption() override { return caughtSignal; }

  std::unique_ptr<SharedCounters> sharedCounters(size_t count) override {
    std::unique_ptr<SharedCounters> shared = MappedCounters::make(count);
    return shared ? std::move(shared) : Platform::sharedCounters(count);
  }

  bool standardErrorIsTerminal() override { return ::isatty(STDERR_FILENO) == 1; }
  bool standardInputIsTerminal() override { return ::isatty(STDIN_FILENO) == 1; }

  std::string invokedAs() override { return invokedName.empty() ? "dodar" : invokedName; }

  /// argv[0], as the command line gave it.
  std::string invokedName;

  std::optional<std::string> executablePath() override {
    // Linux names the running executable's file here, links resolved.
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::nullopt;
    path.resize(static_cast<size_t>(length));
    return path;
  }

  size_t processorCount() override {
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    return processors > 0 ? static_cast<size_t>(processors) : 1;
  }

  std::unique_ptr<WorkerProcess> startWorker(const std::function<bool(const ByteSink&)>& job) override {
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

  std::optional<std::vector<size_t>> readyWorkers(
      const std::vector<WorkerProcess*>& workers,
      std::optional<std::chrono::milliseconds> timeout) override {
    std::vector<pollfd> watched;
    for (WorkerProcess* worker : workers) {
      watched.push_back(pollfd{static_cast<PosixWorker*>(worker)->fd(), POLLIN, 0});
    }
    const int ready = ::poll(watched.data(), watched.size(), timeout ? static_cast<int>(timeout->count()) : -1);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    std::vector<size_t> places;
    for (size_t i = 0; i < watched.size(); ++i) {
      if (ready > 0 && watched[i].revents != 0) places.push_back(i);
    }
    return places;
  }

  void endByInterruption(int interruption) override {
    // Ended by the signal itself, as the sender expects, not by a status that
    // merely resembles it: the default action, and nothing blocking it.
    ::signal(interruption, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, interruption);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(interruption);
    ::_exit(128 + interruption);  // in case the signal did not end us
  }
};

}  // namespace

IoFailure systemFailure(int errorCode, std::optional<std::string> fileName,
                        std::string operation) {
  return IoFailure{std::move(fileName), std::move(operation), kindOfErrno(errorCode),
                   std::string(::strerror(errorCode))};
}

Platform& hostPlatform() {
  static PosixPlatform platform;
  return platform;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) static_cast<PosixPlatform&>(hostPlatform()).invokedName = argv[0];
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dodar
