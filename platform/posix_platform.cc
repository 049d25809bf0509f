// The POSIX host: the one `PosixPlatform`, the command line as given, the
// terminals and the executable's own file.
#include <unistd.h>

#include "platform/posix_platform.h"

namespace dodar {

Platform& hostPlatform() {
  static PosixPlatform platform;
  return platform;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr)
    static_cast<PosixPlatform&>(hostPlatform()).invokedName = argv[0];
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool PosixPlatform::standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }
bool PosixPlatform::standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::string PosixPlatform::invokedAs() { return invokedName.empty() ? "dodar" : invokedName; }

std::optional<std::string> PosixPlatform::executablePath() {
  // Linux names the running executable's file here, links resolved.
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::nullopt;
  path.resize(static_cast<size_t>(length));
  return path;
}

}  // namespace dodar
