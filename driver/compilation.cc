// The compilation pipeline: read the source, diagnoseSource (parse and check),
// the C file's size, and emitCFile into the C file, then gcc. Each step either hands
// its value to the next or ends the compilation with one report and status
// 1; gcc's own exit status decides the status of a compilation that gets
// that far.
#include "driver/compilation.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "backend/codegen.h"
#include "backend/input_worlds.h"
#include "backend/robot_code.h"
#include "base/diagnostic.h"
#include "driver/gcc_command.h"
#include "hints/diagnosis.h"
#include "hints/hints.h"

namespace dodar {

namespace {

int reportFailure(const IoFailure& failure, std::ostream& out) {
  out << formatIoFailure(failure) << '\n';
  return 1;
}

// Running out of memory at any step of `steps` ends it with a report naming
// `operation`, never a crash.
template <class Steps>
int reportingMemory(const std::string& sourcePath, const char* operation, std::ostream& out,
                    Steps steps) {
  const auto notEnoughMemory = [&] {
    return reportFailure(IoFailure{sourcePath, operation, IoFailureKind::ResourceExhausted,
                                   "not enough memory"},
                         out);
  };
  try {
    return steps();
  } catch (const std::bad_alloc&) {
    return notEnoughMemory();
  } catch (const std::length_error&) {
    return notEnoughMemory();
  }
}

// The longest C text accepted for a source of `sourceSize` bytes. gcc has
// to hold the whole text, and the text of deeply nested then statements
// grows with the square of the depth, so a small source could otherwise ask
// for gigabytes; the limit leaves every ordinary program far inside it.
uint64_t largestCText(uint64_t sourceSize) {
  constexpr uint64_t kFloor = uint64_t{64} << 20;
  return std::max(kFloor, 16 * sourceSize);
}

// Reads, parses and checks the source, printing every report; hands a
// program that checks, with the source its names point into, to `then`,
// whose status it returns, and returns 1 otherwise.
// With `hints`, each report is followed by its hint, when one is known.
// With `refuseLinks`, a source that is a symbolic link is reported, not read.
// With `seen`, each report is handed to it too, with its hint.
template <class Then>
int checkedProgram(const std::string& sourcePath, Platform& platform, std::ostream& out,
                   std::ostream& diagnostics, Then then, bool hints = false,
                   bool refuseLinks = false, const std::function<void(const Finding&)>& seen = {}) {
  std::variant<std::string, IoFailure> read =
      refuseLinks ? platform.readFileRefusingLinks(sourcePath) : platform.readFile(sourcePath);
  if (const IoFailure* failure = std::get_if<IoFailure>(&read)) return reportFailure(*failure, out);
  const std::string& source = std::get<std::string>(read);

  // Each report is printed as it is found, with its hint in the same write
  // (standard error is unbuffered): a program of nothing but errors never
  // holds them all.
  const Diagnosis diagnosis = diagnoseSource(sourcePath, source,
                                             hints || seen ? kHintEveryReport : 0,
                                             [&](Finding&& finding) {
                                               std::string shown = formatReport(finding.report);
                                               if (hints) shown += finding.shownHint;
                                               diagnostics << shown;
                                               if (seen) seen(finding);
                                             });
  if (!diagnosis.accepted()) return 1;
  return then(source, *diagnosis.program);
}

// Writes the C file of a program that checks and runs gcc on it.
int writeAndCompile(const FileNames& names, const std::string& source, const Program& program,
                    Platform& platform, std::ostream& out, std::ostream& diagnostics) {
  // Measured from the tree before any file is touched: the C file is
  // written as it is rendered and never held whole here. Only a program that
  // may not fit by its totals has its text counted.
  const uint64_t cLimit = largestCText(source.size());
  if (cFileSizeBound(names.sourcePath, program) > cLimit) {
    const uint64_t cSize = cFileSize(names.sourcePath, program);
    if (cSize > cLimit) {
      return reportFailure(IoFailure{names.sourcePath, "compile", IoFailureKind::ResourceExhausted,
                                     "the C text would have " + std::to_string(cSize) +
                                         " bytes; the limit is " + std::to_string(cLimit)},
                           out);
    }
  }

  // gcc replaces whatever stands at its output path; when that is the source,
  // the program would be lost. Checked by name and by identity, since
  // "./prog.kog" or a link reaches the same file under another name.
  if (names.executableName == names.sourcePath ||
      platform.isSameExistingFile(names.executableName, names.sourcePath)) {
    out << names.sourcePath << ": the executable would overwrite the source file\n";
    return 1;
  }
  // Writing the C file truncates whatever file stands at its name; through a
  // link that can be the source itself.
  if (platform.isSameExistingFile(names.cFileName, names.sourcePath)) {
    out << names.sourcePath << ": the C file would overwrite the source file\n";
    return 1;
  }

  if (gccWouldReadOptionsFromAFile(names)) {
    out << names.cFileName
        << ": a C file name beginning with \"@\" would make gcc read options from a file\n";
    return 1;
  }

  // A request to end from here on waits until the C file is gone.
  platform.holdInterruptions();
  std::variant<std::unique_ptr<OutputFile>, IoFailure> created =
      platform.createFile(names.cFileName);
  if (const IoFailure* failure = std::get_if<IoFailure>(&created)) {
    return reportFailure(*failure, out);
  }
  // From here on no way out leaves the C file behind: every way out deletes
  // it, and reports a failure to. A request to end that came meanwhile is
  // honoured once the C file is gone (see compile).
  const auto deleteCFile = [&] {
    std::optional<IoFailure> left = platform.deleteFile(names.cFileName);
    if (left) reportFailure(*left, out);
    return !left;
  };
  const auto failWithoutCFile = [&](const IoFailure& failure) {
    reportFailure(failure, out);
    deleteCFile();
    return 1;
  };
  // After a failed write, or a request to end, nothing more is written, and
  // the file is closed before it is deleted (on Windows an open file cannot
  // be).
  OutputFile& cFile = *std::get<std::unique_ptr<OutputFile>>(created);
  std::optional<IoFailure> writeFailure;
  int interruption = platform.interruption();
  emitCFile(
      names.sourcePath, program,
      [&](std::string_view piece) {
        if (writeFailure || interruption != 0) return;
        writeFailure = cFile.write(piece);
        interruption = platform.interruption();
      },
      selfIncludeFindsTheCFile(names));
  if (writeFailure) {
    (void)cFile.close();
    return failWithoutCFile(*writeFailure);
  }
  if (interruption != 0) {
    (void)cFile.close();
    deleteCFile();
    return 1;
  }
  if (std::optional<IoFailure> failure = cFile.close()) return failWithoutCFile(*failure);
  if (platform.interruption() != 0) {
    deleteCFile();
    return 1;
  }

  // gcc shares our streams: whatever we buffered must be out before it writes.
  out.flush();
  diagnostics.flush();
  std::variant<ProcessEnd, IoFailure> gcc = platform.runProcess(gccArguments(names));
  if (const IoFailure* failure = std::get_if<IoFailure>(&gcc)) return failWithoutCFile(*failure);

  const ProcessEnd gccEnd = std::get<ProcessEnd>(gcc);
  const bool deleted = deleteCFile();
  const int status = gccEnd.succeeded() && deleted ? 0 : 1;
  // Asked to end while gcc ran: gcc has ended too and the C file is gone, so
  // the request can now be honoured as its sender expects.
  if (gccEnd.interruption != 0) {
    out.flush();
    platform.endByInterruption(gccEnd.interruption);
  }
  return status;
}

int compileSteps(const FileNames& names, Platform& platform, std::ostream& out,
                 std::ostream& diagnostics, bool hints) {
  return checkedProgram(
      names.sourcePath, platform, out, diagnostics,
      [&](const std::string& source, const Program& program) {
        return writeAndCompile(names, source, program, platform, out, diagnostics);
      },
      hints);
}

// After the report of a run-time error of --run, its hint.
void printRunHint() {
  if (std::optional<std::string> hint = runHintFor(lastRunError())) {
    std::fputs(("  hint: " + *hint + "\n").c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

int compile(const FileNames& names, Platform& platform, std::ostream& out,
            std::ostream& diagnostics, bool hints) {
  const int status = reportingMemory(names.sourcePath, "compile", out, [&] {
    return compileSteps(names, platform, out, diagnostics, hints);
  });
  // A request to end that came once the C file was about to be created is
  // honoured now, after every report and with the C file gone.
  if (const int interruption = platform.interruption()) {
    out.flush();
    platform.endByInterruption(interruption);
  }
  return status;
}

int checkOrRun(const std::string& sourcePath, bool run, unsigned long long maxCalls,
               Platform& platform, std::ostream& out, std::ostream& diagnostics, bool hints,
               const std::optional<std::string>& traceFile) {
  return reportingMemory(sourcePath, run ? "run" : "check", out, [&] {
    // The program's instructions hold all a run needs: the source and its
    // tree are let go before it starts.
    std::optional<RobotCode> code;
    const int status = checkedProgram(
        sourcePath, platform, out, diagnostics,
        [&](const std::string&, const Program& program) {
          if (run) code = translateForRun(program);
          return 0;
        },
        hints);
    if (!code) return status;
    // The run writes on the same streams.
    out.flush();
    diagnostics.flush();
    if (traceFile) {
      if (const std::optional<IoFailure> failure = platform.standardErrorTo(*traceFile)) {
        out << formatIoFailure(*failure) << '\n';
        return 1;
      }
      traceRuns(true);
    }
    if (!hints) return runRobotCode(*code, maxCalls);
    afterRunErrorReport(printRunHint);
    const int ran = runRobotCode(*code, maxCalls);
    // A run that ended well may yet have left the input partly unread.
    if (const std::optional<InputLeftFacts> left = inputLeft(!platform.standardInputIsTerminal())) {
      std::fflush(stdout);
      std::fputs(("  hint: " + inputLeftHintFor(*left) + "\n").c_str(), stderr);
      std::fflush(stderr);
    }
    return ran;
  });
}

int checkShowing(const std::string& sourcePath, Platform& platform, std::ostream& out,
                 std::ostream& diagnostics, const std::function<void(const Finding&)>& seen) {
  return reportingMemory(sourcePath, "check", out, [&] {
    return checkedProgram(
        sourcePath, platform, out, diagnostics,
        [](const std::string&, const Program&) { return 0; }, false, false, seen);
  });
}

std::optional<RobotCode> checkedRobotCode(const std::string& sourcePath, Platform& platform,
                                          std::ostream& out, std::ostream& diagnostics,
                                          bool refuseLinks) {
  std::optional<RobotCode> code;
  reportingMemory(sourcePath, "check", out, [&] {
    return checkedProgram(
        sourcePath, platform, out, diagnostics,
        [&](const std::string&, const Program& program) {
          code = translateForRun(program);
          return 0;
        },
        false, refuseLinks);
  });
  return code;
}

}  // namespace dodar
