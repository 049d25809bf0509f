// The compilation pipeline. Each step either hands its value to the next or
// ends the compilation with one report and status 1; gcc's own exit status
// decides the status of a compilation that gets that far.
#include "driver/compilation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "driver/gcc_command.h"

namespace dodar {

namespace {

int reportFailure(const IoFailure& failure, std::ostream& out) {
  out << formatIoFailure(failure) << '\n';
  return 1;
}

int reportNotEnoughMemory(const FileNames& names, std::ostream& out) {
  return reportFailure(IoFailure{names.sourcePath, "compile", IoFailureKind::ResourceExhausted,
                                 "not enough memory"},
                       out);
}

// Whether this machine could give `size` bytes at all. Nothing is kept, and
// nothing is touched: the memory is only reserved and handed back. Asked
// without exceptions, a size the machine cannot give fails softly everywhere:
// under the address sanitizer, a failing operator new ends the program instead
// of throwing, while its nothrow form returns null when the sanitizer runs
// with allocator_may_return_null=1. (An explicit call, unlike a new-expression
// or malloc, is never optimised away.)
bool memoryCouldHold(uint64_t size) {
  if (size > static_cast<uint64_t>(PTRDIFF_MAX)) return false;
  void* room = ::operator new(static_cast<size_t>(size), std::nothrow);
  if (room == nullptr) return false;
  ::operator delete(room);
  return true;
}

int compileSteps(const FileNames& names, const Stages& stages, Platform& platform,
                 std::ostream& out, std::ostream& diagnostics) {
  // The tree holds views into `source`, so it must stay alive until the
  // C text has been rendered.
  std::variant<std::string, IoFailure> read = platform.readFile(names.sourcePath);
  if (const IoFailure* failure = std::get_if<IoFailure>(&read)) return reportFailure(*failure, out);
  const std::string source = std::move(std::get<std::string>(read));

  std::variant<Program, ParseError> parsed = stages.parse(names.sourcePath, source);
  if (const ParseError* error = std::get_if<ParseError>(&parsed)) {
    diagnostics << formatReport(*error);
    return 1;
  }
  const Program& program = std::get<Program>(parsed);

  const std::vector<ParseError> errors = stages.check(names.sourcePath, program);
  if (!errors.empty()) {
    for (const ParseError& error : errors) diagnostics << formatReport(error);
    return 1;
  }

  // The C file is written as it is rendered and never held whole here, but
  // gcc has to hold it: a text larger than this machine's memory could never
  // be compiled, and is refused before any file is touched. The text of
  // deeply nested then statements grows with the square of the depth, so a
  // small program can ask for that.
  if (!memoryCouldHold(stages.measure(names.sourcePath, program))) {
    return reportNotEnoughMemory(names, out);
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

  std::variant<std::unique_ptr<OutputFile>, IoFailure> created =
      platform.createFile(names.cFileName);
  if (const IoFailure* failure = std::get_if<IoFailure>(&created)) {
    return reportFailure(*failure, out);
  }
  // After a failed write nothing more is written; what was written stays, as
  // the system left it, and the file is closed as it is dropped.
  OutputFile& cFile = *std::get<std::unique_ptr<OutputFile>>(created);
  std::optional<IoFailure> writeFailure;
  stages.render(names.sourcePath, program, [&](std::string_view piece) {
    if (!writeFailure) writeFailure = cFile.write(piece);
  });
  if (writeFailure) return reportFailure(*writeFailure, out);
  if (std::optional<IoFailure> failure = cFile.close()) return reportFailure(*failure, out);

  // gcc shares our streams: whatever we buffered must be out before it writes.
  out.flush();
  diagnostics.flush();
  std::variant<ProcessEnd, IoFailure> gcc = platform.runProcess(gccArguments(names));
  if (const IoFailure* failure = std::get_if<IoFailure>(&gcc)) return reportFailure(*failure, out);

  if (std::optional<IoFailure> failure = platform.deleteFile(names.cFileName)) {
    return reportFailure(*failure, out);
  }
  return std::get<ProcessEnd>(gcc).succeeded() ? 0 : 1;
}

}  // namespace

int compile(const FileNames& names, const Stages& stages, Platform& platform, std::ostream& out,
            std::ostream& diagnostics) {
  // Running out of memory at any step ends the compilation with a report,
  // never a crash.
  try {
    return compileSteps(names, stages, platform, out, diagnostics);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return reportNotEnoughMemory(names, out);
}

}  // namespace dodar
