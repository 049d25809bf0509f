// The Windows host: the one `WindowsPlatform`, the command line as the
// wide command line holds it, the terminals and the executable's own file.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "platform/windows_platform.h"
#include "platform/windows_text.h"

namespace dodar {

std::wstring wide(const std::string& text) {
  const std::u16string units = utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

Platform& hostPlatform() {
  static WindowsPlatform platform;
  return platform;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  // The wide command line holds every character of every argument; the
  // narrow argv has already lost those outside the ANSI code page.
  int count = 0;
  wchar_t** wideArguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wideArguments == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> arguments;
  if (count > 0) {
    static_cast<WindowsPlatform&>(hostPlatform()).invokedName =
        utf16ToUtf8(std::u16string(wideArguments[0], wideArguments[0] + wcslen(wideArguments[0])));
  }
  for (int k = 1; k < count; ++k) {
    const wchar_t* argument = wideArguments[k];
    arguments.push_back(utf16ToUtf8(std::u16string(argument, argument + wcslen(argument))));
  }
  LocalFree(wideArguments);
  return arguments;
}

bool WindowsPlatform::standardErrorIsTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }
bool WindowsPlatform::standardInputIsTerminal() { return ::_isatty(::_fileno(stdin)) != 0; }

std::string WindowsPlatform::invokedAs() { return invokedName.empty() ? "dodar" : invokedName; }

std::optional<std::string> WindowsPlatform::executablePath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  return utf16ToUtf8(std::u16string(path.begin(), path.begin() + length));
}

}  // namespace dodar
