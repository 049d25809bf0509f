// The Windows host's `Platform`, for the files that define it, each one
// concern: files (windows_files.cc), gcc and the console's requests to end
// while it runs (windows_processes.cc), the system's error codes and texts
// (windows_errors.cc), and the rest of the host (windows_platform.cc).
// Names are UTF-8 inside dodar and wide (UTF-16) at the API, so that any
// file name the system allows survives, whatever the console's code page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"

namespace dodar {

/// ERROR_DIRECTORY_NOT_SUPPORTED, which not every version of the SDK
/// headers has (a DWORD).
constexpr unsigned long kErrorDirectoryNotSupported = 336;

/// `text`, UTF-8, as the API's wide characters.
std::wstring wide(const std::string& text);

class WindowsPlatform final : public Platform {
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

  bool standardErrorIsTerminal() override;
  bool standardInputIsTerminal() override;
  std::string invokedAs() override;
  std::optional<std::string> executablePath() override;

  /// The program's name as the command line gave it.
  std::string invokedName;

 private:
  /// `readFile`, refusing a symbolic link when `refuseLinks`.
  std::variant<std::string, IoFailure> readFileWith(const std::string& path, bool refuseLinks);

  /// Set by `holdInterruptions`: the console's requests are noted from then on.
  bool held_ = false;
};

}  // namespace dodar
