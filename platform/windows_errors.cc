// The Windows host's error codes as a failure's kind and the system's own
// text. Each failing call's error code is saved before any other call can
// reset it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/windows_platform.h"
#include "platform/windows_text.h"

namespace dodar {

namespace {

// Turns a Windows error code into the IoFailure that the host's calls return. systemFailure takes
// the code a caller saved and passes it to two independent lookups: a switch that sorts it into a
// portable kind, and a query for the system's own message. A code the switch does not list still
// gives a failure, of kind OtherError, and keeps its message if the system has one. No state is
// kept between calls.
IoFailureKind kindOfWin32Error(DWORD code) {
  switch (code) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return IoFailureKind::AlreadyExists;
    case ERROR_DIR_NOT_EMPTY: return IoFailureKind::UnsatisfiedConstraints;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_MOD_NOT_FOUND: return IoFailureKind::NoSuchThing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_PIPE_BUSY:
    case ERROR_DRIVE_LOCKED: return IoFailureKind::ResourceBusy;
    // Also reached without a failed system call: readFileWith reports this code when growing its
    // string throws.
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_COMMITMENT_LIMIT: return IoFailureKind::ResourceExhausted;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANT_ACCESS_FILE: return IoFailureKind::PermissionDenied;
    // folderAwareCode puts this code in place of ERROR_ACCESS_DENIED when the name is a folder, so
    // that case lands here and not under PermissionDenied.
    case kErrorDirectoryNotSupported:
    case ERROR_DIRECTORY:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH: return IoFailureKind::InappropriateType;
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
    // writeAll also returns ERROR_WRITE_FAULT itself, when WriteFile succeeds but has written
    // nothing.
    case ERROR_WRITE_FAULT: return IoFailureKind::HardwareFault;
    case ERROR_OPERATION_ABORTED: return IoFailureKind::Interrupted;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SAME_DEVICE: return IoFailureKind::UnsupportedOperation;
    case ERROR_TIMEOUT:
    case ERROR_SEM_TIMEOUT:
    case WAIT_TIMEOUT: return IoFailureKind::TimeExpired;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEVICE_REMOVED: return IoFailureKind::ResourceVanished;
    case ERROR_HANDLE_EOF: return IoFailureKind::EndOfFile;
    default: return IoFailureKind::OtherError;
  }
}

// The system's text for an error code, without the line break it ends with;
// absent when the system has none.
std::optional<std::string> win32Description(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
  // the cast of a pointer to the pointer. IGNORE_INSERTS leaves placeholders such as %1 as they
  // are, since no arguments are passed for them.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return std::nullopt;
  // Copied before LocalFree releases the system's buffer; `length` does not count the terminating
  // null.
  std::u16string text(buffer, buffer + length);
  LocalFree(buffer);
  // "Access is denied.\r\n" loses its last two characters and keeps the full stop.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  if (text.empty()) return std::nullopt;
  return utf16ToUtf8(text);
}

}  // namespace

// The int holds a DWORD that callers cast; casting it back restores the same value.
IoFailure systemFailure(int errorCode, std::optional<std::string> fileName, std::string operation) {
  const DWORD code = static_cast<DWORD>(errorCode);
  return IoFailure{std::move(fileName), std::move(operation), kindOfWin32Error(code),
                   win32Description(code)};
}

}  // namespace dodar
