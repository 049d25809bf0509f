// The compilation pipeline. Each step either hands its value to the next or
// ends the compilation with one report and status 1; gcc's own exit status
// decides the status of a compilation that gets that far.
#include "driver/compilation.h"

#include <new>
#include <stdexcept>

#include "driver/gcc_command.h"

namespace dodar {

namespace {

int reportFailure(const IoFailure& failure, std::ostream& out) {
  out << formatIoFailure(failure) << '\n';
  return 1;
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

  const std::string cText = stages.render(names.sourcePath, program);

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

  if (std::optional<IoFailure> failure = platform.writeFile(names.cFileName, cText)) {
    return reportFailure(*failure, out);
  }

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
  // A program can be small and still ask for more than the machine has: the
  // C text of deeply nested then statements grows with the square of the
  // depth. That ends the compilation with a report, never a crash.
  try {
    return compileSteps(names, stages, platform, out, diagnostics);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return reportFailure(IoFailure{names.sourcePath, "compile", IoFailureKind::ResourceExhausted,
                                 "not enough memory"},
                       out);
}

}  // namespace dodar
