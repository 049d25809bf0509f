// The Windows host's gcc: CreateProcessW, which applies the system's usual
// program search and appends ".exe", with a command line built so that the
// child splits it back into exactly our argument vector, in a job that ends
// all it started once dodar ends; and the console's Ctrl-C and Ctrl-Break,
// noted while gcc runs, so that the C file is deleted before dodar ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>

#include "platform/windows_platform.h"
#include "platform/windows_text.h"

namespace dodar {

namespace {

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

}  // namespace

std::variant<ProcessEnd, IoFailure> WindowsPlatform::runProcess(
    const std::vector<std::string>& argv) {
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
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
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

void WindowsPlatform::holdInterruptions() {
  if (held_) return;
  held_ = true;
  consoleInterruption = 0;
  SetConsoleCtrlHandler(noteConsoleInterruption, TRUE);
}

int WindowsPlatform::interruption() { return consoleInterruption.load(); }

void WindowsPlatform::endByInterruption(int) {
  // The status with which Windows ends a console program on Ctrl-C.
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace dodar
