// The POSIX host's files: plain file descriptors, with no text mode to
// undo, so that sources are read byte for byte. A file is looked at through
// the descriptor that the one open made, so that nothing can be swapped in
// between looking and reading or writing.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/posix_platform.h"

namespace dodar {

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

// One read, tried again when a signal interrupts it.
ssize_t readOnce(int fd, char* into, size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

namespace {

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

}  // namespace

std::variant<std::string, IoFailure> PosixPlatform::readFile(const std::string& path) {
  return readFileWith(path, 0);
}

std::variant<std::string, IoFailure> PosixPlatform::readFileRefusingLinks(const std::string& path) {
  // Refused by the open itself, so that no link can be put in between.
  return readFileWith(path, O_NOFOLLOW);
}

std::variant<std::string, IoFailure> PosixPlatform::readFileWith(const std::string& path,
                                                                 int flags) {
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

std::variant<std::unique_ptr<OutputFile>, IoFailure> PosixPlatform::createFile(
    const std::string& path) {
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

std::optional<IoFailure> PosixPlatform::deleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return systemFailure(errno, std::nullopt, "DeleteFile");
  return std::nullopt;
}

bool PosixPlatform::isSameExistingFile(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace dodar
