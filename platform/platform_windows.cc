// The Windows implementation of `Platform`. Names are UTF-8 inside dodar and
// wide (UTF-16) at the API, so any file name the system allows survives,
// whatever the console's code page. Files go through CreateFileW and are
// translated here the way text mode does it: CR LF becomes LF when the source
// is read, LF becomes CR LF when the C file is written (see windows_text.cc
// for why a Ctrl-Z is kept). gcc starts through CreateProcessW, which applies
// the system's usual program search and appends ".exe"; its command line is
// built so that the child splits it back into exactly our argument vector.
// Every failing call's error code is saved before any other call can reset
// it, and the description comes from the system.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/windows_text.h"

namespace dodar {

namespace {

// Not in every version of the SDK headers.
constexpr DWORD kErrorDirectoryNotSupported = 336;

IoFailureKind kindOfWin32Error(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return IoFailureKind::AlreadyExists;
    case ERROR_DIR_NOT_EMPTY:
      return IoFailureKind::UnsatisfiedConstraints;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_MOD_NOT_FOUND:
      return IoFailureKind::NoSuchThing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
    case ERROR_DRIVE_LOCKED:
      return IoFailureKind::ResourceBusy;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_COMMITMENT_LIMIT:
      return IoFailureKind::ResourceExhausted;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE:
      return IoFailureKind::PermissionDenied;
    case kErrorDirectoryNotSupported:
    case ERROR_DIRECTORY:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
      return IoFailureKind::InappropriateType;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_HANDLE:
    case ERROR_BAD_ARGUMENTS:
    case ERROR_CANT_RESOLVE_FILENAME:  // a loop of symbolic links
      return IoFailureKind::InvalidArgument;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return IoFailureKind::HardwareFault;
    case ERROR_OPERATION_ABORTED:
      return IoFailureKind::Interrupted;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SAME_DEVICE:
      return IoFailureKind::UnsupportedOperation;
    case ERROR_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT:
      return IoFailureKind::TimeExpired;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEVICE_REMOVED:
      return IoFailureKind::ResourceVanished;
    case ERROR_HANDLE_EOF:
      return IoFailureKind::EndOfFile;
    default:
      return IoFailureKind::OtherError;
  }
}

// The system's text for an error code, without the line break it ends with;
// absent when the system has none.
std::optional<std::string> win32Description(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  if (length == 0 || buffer == nullptr) return std::nullopt;
  std::u16string text(buffer, buffer + length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) return std::nullopt;
  return utf16ToUtf8(text);
}

std::wstring wide(const std::string& text) {
  const std::u16string units = utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

bool isFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows refuses to open or delete a folder as a file with "access
// denied"; the report names the actual reason, as it does on other hosts.
DWORD folderAwareCode(DWORD code, const std::wstring& name) {
  return code == ERROR_ACCESS_DENIED && isFolder(name) ? kErrorDirectoryNotSupported : code;
}

IoFailure openFailure(DWORD code, const std::wstring& name, const std::string& path) {
  return systemFailure(static_cast<int>(folderAwareCode(code, name)), path, "openFile");
}

// Writes all of `bytes`; the error code on failure, 0 on success.
DWORD writeAll(HANDLE file, const char* bytes, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, bytes, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes += written;
    size -= written;
  }
  return 0;
}

// Reads to the end of the file into `content`; the error code on failure.
DWORD readAll(HANDLE file, std::string& content) {
  char buffer[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD code = GetLastError();
      // A pipe whose writer has finished ends this way.
      return code == ERROR_BROKEN_PIPE ? 0 : code;
    }
    if (got == 0) return 0;
    content.append(buffer, got);
  }
}

// The standard handles are passed on to the child explicitly; they must be
// inheritable for that, which a console or a redirection usually makes them
// already.
HANDLE inheritableStdHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  return handle;
}

// The console event (CTRL_C_EVENT is 0, so stored plus one) that came while
// the handler was installed; it runs on a thread of its own.
std::atomic<int> consoleInterruption{0};

BOOL WINAPI noteConsoleInterruption(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  int none = 0;
  consoleInterruption.compare_exchange_strong(none, static_cast<int>(event) + 1);
  return TRUE;
}

// The C file, written through its handle as the pieces come, each LF as
// CR LF. The pieces are translated a part at a time: a piece can be large,
// and a second whole copy of it is not needed.
class WindowsOutputFile final : public OutputFile {
 public:
  WindowsOutputFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
  ~WindowsOutputFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

  bool becomeStandardError() override {
    std::fflush(stderr);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), file_, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      CloseHandle(copy);
      return false;
    }
    const bool done = _dup2(fd, _fileno(stderr)) == 0;
    _close(fd);
    if (done) SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
    return done;
  }

  std::optional<IoFailure> write(std::string_view piece) override {
    constexpr size_t kPart = 1 << 16;
    for (size_t start = 0; start < piece.size(); start += kPart) {
      const std::string part = lfToCrlf(piece.substr(start, kPart));
      if (const DWORD failure = writeAll(file_, part.data(), part.size())) {
        return systemFailure(static_cast<int>(failure), path_, "writeFile");
      }
    }
    return std::nullopt;
  }

  std::optional<IoFailure> close() override {
    HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    // gcc must find the whole text, and the file must be closed before it
    // can be deleted.
    if (!CloseHandle(file)) {
      return systemFailure(static_cast<int>(GetLastError()), path_, "closeFile");
    }
    return std::nullopt;
  }

 private:
  HANDLE file_;
  std::string path_;
};

class WindowsPlatform final : public Platform {
 public:
  std::variant<std::string, IoFailure> readFile(const std::string& path) override {
    return readFileWith(path, false);
  }

  std::variant<std::string, IoFailure> readFileRefusingLinks(const std::string& path) override {
    return readFileWith(path, true);
  }

  std::variant<std::string, IoFailure> readFileWith(const std::string& path, bool refuseLinks) {
    const std::wstring name = wide(path);
    // A link refused is opened itself, not followed, and looked at.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN |
                                  (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return openFailure(GetLastError(), name, path);
    if (refuseLinks) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(file, &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(file);
        return notAFileOfItsOwn(path, "is a symbolic link, not read without --follow-links");
      }
    }
    DWORD failure = 0;
    std::string content;
    try {
      LARGE_INTEGER size;
      if (GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) > kLargestSource) {
        CloseHandle(file);
        return sourceTooLarge(path, static_cast<uint64_t>(size.QuadPart));
      }
      if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        content.reserve(static_cast<size_t>(size.QuadPart));
      }
      failure = readAll(file, content);
      // A file that grew while it was read.
      if (failure == 0 && content.size() > kLargestSource) {
        CloseHandle(file);
        return sourceTooLarge(path, content.size());
      }
      if (failure == 0) content = crlfToLf(std::move(content));
    } catch (const std::bad_alloc&) {
      failure = ERROR_NOT_ENOUGH_MEMORY;
    } catch (const std::length_error&) {
      failure = ERROR_NOT_ENOUGH_MEMORY;
    }
    CloseHandle(file);
    if (failure != 0) return systemFailure(static_cast<int>(failure), path, "openFile");
    return content;
  }

  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    const std::wstring name = wide(path);
    // Opened, not truncated, without following a reparse point (a symbolic
    // link or a junction is opened itself), so that the opened file can be
    // looked at before anything of it is lost; only a regular disk file with
    // no other name is then emptied and written.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return openFailure(GetLastError(), name, path);
    auto opened = std::make_unique<WindowsOutputFile>(file, path);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) {
      return systemFailure(static_cast<int>(GetLastError()), path, "openFile");
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return notAFileOfItsOwn(path, "is a symbolic link");
    }
    if (GetFileType(file) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return notAFileOfItsOwn(path, "not a regular file");
    }
    if (info.nNumberOfLinks > 1) return notAFileOfItsOwn(path, "has other hard links");
    if (!SetEndOfFile(file)) {
      return systemFailure(static_cast<int>(GetLastError()), path, "openFile");
    }
    return opened;
  }

  std::optional<IoFailure> deleteFile(const std::string& path) override {
    const std::wstring name = wide(path);
    if (!DeleteFileW(name.c_str())) {
      const DWORD code = GetLastError();
      return systemFailure(static_cast<int>(folderAwareCode(code, name)), std::nullopt,
                           "DeleteFile");
    }
    return std::nullopt;
  }

  bool isSameExistingFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    if (!identify(first, a) || !identify(second, b)) return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }

  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override {
    const std::optional<std::string> line = windowsCommandLine(argv);
    if (!line) {
      return systemFailure(ERROR_INVALID_PARAMETER,
                           argv.empty() ? std::nullopt : std::optional<std::string>(argv[0]),
                           "runProcess");
    }
    // CreateProcessW may write into the command line, so it gets a copy.
    std::wstring commandLine = wide(*line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritableStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritableStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritableStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    // gcc shares the console and gets a Ctrl-C or Ctrl-Break itself; dodar
    // notes it instead of ending at once, so that the C file can still be
    // deleted once gcc has ended.
    const bool held = held_;
    if (!held) {
      consoleInterruption = 0;
      SetConsoleCtrlHandler(noteConsoleInterruption, TRUE);
    }
    // gcc starts suspended in a job that ends all its processes once the
    // last handle to it closes: dodar's, however dodar ends. Where a job
    // cannot be made or joined, gcc runs all the same.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        CloseHandle(job);
        job = nullptr;
      }
    }
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &child)) {
      const DWORD code = GetLastError();
      if (job != nullptr) CloseHandle(job);
      if (!held) SetConsoleCtrlHandler(noteConsoleInterruption, FALSE);
      return systemFailure(static_cast<int>(code), argv[0], "runProcess");
    }
    if (job != nullptr && !AssignProcessToJobObject(job, child.hProcess)) {
      CloseHandle(job);
      job = nullptr;
    }
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);

    DWORD failure = 0;
    DWORD exitCode = 0;
    if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0) {
      failure = GetLastError();
      // Only a finished child has an exit code; anything else is a failure
      // even when the system left no error code behind.
      if (failure == 0) failure = ERROR_INVALID_HANDLE;
    } else if (!GetExitCodeProcess(child.hProcess, &exitCode)) {
      failure = GetLastError();
      if (failure == 0) failure = ERROR_INVALID_HANDLE;
    }
    CloseHandle(child.hProcess);
    // gcc has ended; what it started and left behind ends with the job.
    if (job != nullptr) CloseHandle(job);
    if (!held) SetConsoleCtrlHandler(noteConsoleInterruption, FALSE);
    const int interruption = held ? consoleInterruption.load() : consoleInterruption.exchange(0);
    if (failure != 0) return systemFailure(static_cast<int>(failure), std::nullopt, "waitForProcess");
    // Codes such as 0xC0000005 (a crash) come out negative; only 0 succeeds.
    return ProcessEnd{false, static_cast<int>(exitCode), interruption};
  }

  void holdInterruptions() override {
    if (held_) return;
    held_ = true;
    consoleInterruption = 0;
    SetConsoleCtrlHandler(noteConsoleInterruption, TRUE);
  }

  int interruption() override { return consoleInterruption.load(); }

  bool standardErrorIsTerminal() override { return ::_isatty(::_fileno(stderr)) != 0; }
  bool standardInputIsTerminal() override { return ::_isatty(::_fileno(stdin)) != 0; }

  std::string invokedAs() override { return invokedName.empty() ? "dodar" : invokedName; }

  /// The program's name as the command line gave it.
  std::string invokedName;

  std::optional<std::string> executablePath() override {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return std::nullopt;
    return utf16ToUtf8(std::u16string(path.begin(), path.begin() + length));
  }

  void endByInterruption(int) override {
    // The status with which Windows ends a console program on Ctrl-C.
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }

 private:
  bool held_ = false;

  // The volume and file index that tell one file from another, whatever
  // name leads to it (case, "." and "..", links).
  static bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE file = CreateFileW(wide(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
  }
};

}  // namespace

IoFailure systemFailure(int errorCode, std::optional<std::string> fileName,
                        std::string operation) {
  const DWORD code = static_cast<DWORD>(errorCode);
  return IoFailure{std::move(fileName), std::move(operation), kindOfWin32Error(code),
                   win32Description(code)};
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

}  // namespace dodar
