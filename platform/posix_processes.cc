// The POSIX host's gcc: posix_spawnp (on Linux, a supervisor that forks it
// and ends it when dodar ends, however dodar ends), and the requests to end
// dodar that come while it runs, passed on to gcc and kept for dodar, so
// that the C file is deleted before dodar ends as asked.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <iterator>

#include "platform/posix_platform.h"

extern char** environ;

namespace dodar {

namespace {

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
  const struct rlimit noCore { 0, 0 };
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

}  // namespace

std::variant<ProcessEnd, IoFailure> PosixPlatform::runProcess(
    const std::vector<std::string>& argv) {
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

void PosixPlatform::holdInterruptions() {
  interruptionsHeld = true;
  struct sigaction saved[std::size(kEndingSignals)];
  bool ignored[std::size(kEndingSignals)];
  catchEndingSignals(saved, ignored);
}

int PosixPlatform::interruption() { return caughtSignal; }

void PosixPlatform::endByInterruption(int interruption) {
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

}  // namespace dodar
