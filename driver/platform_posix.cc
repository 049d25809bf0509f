// The POSIX implementation of `Platform`: plain file descriptors (there is no
// text mode to undo, so sources are read byte for byte), posix_spawnp for
// gcc, and errno turned into a kind and strerror's text right after each
// failing call, before anything else can change errno.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <new>

#include "driver/platform.h"
#include "frontend/large_memory.h"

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

// Appends the rest of the file to `content`; false with errno set on failure.
bool readAll(int fd, std::string& content) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.append(buffer, static_cast<size_t>(got));
  }
}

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

class PosixPlatform final : public Platform {
 public:
  std::variant<std::string, IoFailure> readFile(const std::string& path) override {
    // Opened without waiting: a named pipe would otherwise block the open
    // until some writer appears, which may be never.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    } else {
      try {
        if (S_ISREG(info.st_mode) && info.st_size > 0) {
          content.reserve(static_cast<size_t>(info.st_size));
          // Every fresh page costs a fault when the read first fills it.
          offerHugePages(content.data(), content.capacity());
        }
        if (!readAll(fd, content)) failure = errno;
      } catch (const std::bad_alloc&) {
        failure = ENOMEM;
      }
    }
    ::close(fd);
    if (failure != 0) return systemFailure(failure, path, "openFile");
    return content;
  }

  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return systemFailure(errno, path, "openFile");
    return std::make_unique<PosixOutputFile>(fd, path);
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

    pid_t child = 0;
    const int started =
        ::posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ);
    if (started != 0) return systemFailure(started, argv[0], "runProcess");

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return systemFailure(errno, std::nullopt, "waitForProcess");
    }
    if (WIFSIGNALED(status)) return ProcessEnd{true, WTERMSIG(status)};
    if (WIFEXITED(status)) return ProcessEnd{false, WEXITSTATUS(status)};
    // Without WUNTRACED waitpid reports only ended children; anything else is
    // not an ending that could count as success.
    return systemFailure(EINVAL, std::nullopt, "waitForProcess");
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
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace dodar
