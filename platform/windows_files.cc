// The Windows host's files, through CreateFileW, translated here the way
// text mode does it: CR LF becomes LF when a source is read, LF becomes
// CR LF when the C file is written (see windows_text.cc for why a Ctrl-Z is
// kept). A file is looked at through the handle that opened it, before
// anything of it is lost.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "platform/windows_platform.h"
#include "platform/windows_text.h"

namespace dodar {

namespace {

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
    if (done)
      SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr))));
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

// The volume and file index that tell one file from another, whatever
// name leads to it (case, "." and "..", links).
bool identify(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileW(wide(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return known;
}

}  // namespace

std::variant<std::string, IoFailure> WindowsPlatform::readFile(const std::string& path) {
  return readFileWith(path, false);
}

std::variant<std::string, IoFailure> WindowsPlatform::readFileRefusingLinks(
    const std::string& path) {
  return readFileWith(path, true);
}

std::variant<std::string, IoFailure> WindowsPlatform::readFileWith(const std::string& path,
                                                                   bool refuseLinks) {
  const std::wstring name = wide(path);
  // A link refused is opened itself, not followed, and looked at.
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_SEQUENTIAL_SCAN | (refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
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

std::variant<std::unique_ptr<OutputFile>, IoFailure> WindowsPlatform::createFile(
    const std::string& path) {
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

std::optional<IoFailure> WindowsPlatform::deleteFile(const std::string& path) {
  const std::wstring name = wide(path);
  if (!DeleteFileW(name.c_str())) {
    const DWORD code = GetLastError();
    return systemFailure(static_cast<int>(folderAwareCode(code, name)), std::nullopt, "DeleteFile");
  }
  return std::nullopt;
}

bool WindowsPlatform::isSameExistingFile(const std::string& first, const std::string& second) {
  BY_HANDLE_FILE_INFORMATION a;
  BY_HANDLE_FILE_INFORMATION b;
  if (!identify(first, a) || !identify(second, b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace dodar
