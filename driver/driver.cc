// From the command line to the compilation.
#include "driver/driver.h"

#include <new>
#include <stdexcept>

#include "driver/case_commands.h"
#include "driver/command_line.h"
#include "driver/compilation.h"
#include "driver/file_names.h"
#include "driver/prove.h"
#ifdef DODAR_HAS_LSP
#include "lsp/server.h"
#endif

namespace dodar {

namespace {

int runAction(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
              std::ostream& diagnostics, bool& outputChecked) {
  const ParsedArguments parsed = parseArguments(arguments);
  if (parsed.help) {
    out << helpText();
    return 0;
  }
  if (parsed.version) {
    out << versionText();
    return 0;
  }
  const std::optional<Invocation> invocation = acceptArguments(parsed);
  if (!invocation) {
    out << usageText();
    return 1;
  }
  // The actions on cases hold every case's world at once: a cases file too
  // large for memory is reported, never a crash.
  const auto onCases = [&](auto action) {
    try {
      return action(*invocation, platform, out, diagnostics);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    diagnostics << "dodar: not enough memory\n";
    return invocation->action == Action::kMakeCases ? 1 : 2;
  };
  switch (invocation->action) {
    case Action::kLsp:
      // The server checks every message it writes; a run checks its worlds.
      outputChecked = true;
      out.flush();
#ifdef DODAR_HAS_LSP
      // The protocol's messages are the whole of standard output.
      return lsp::serve(0, 1);
#else
      out << "dodar: this build has no language server\n";
      return 1;
#endif
    case Action::kTest: return onCases(testPrograms);
    case Action::kCaseWorld: return onCases(printCaseWorld);
    case Action::kMakeCases: return onCases(makeCases);
    case Action::kProve: return onCases(provePrograms);
    case Action::kRun: outputChecked = true; [[fallthrough]];
    case Action::kCheck:
      return checkOrRun(deriveFileNames(invocation->file, invocation->output).sourcePath,
                        invocation->action == Action::kRun, invocation->maxCalls, platform, out,
                        diagnostics, invocation->hints, invocation->traceFile);
    case Action::kCompile: break;
  }
  return compile(deriveFileNames(invocation->file, invocation->output), platform, out, diagnostics,
                 invocation->hints);
}

}  // namespace

int runDodar(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
             std::ostream& diagnostics) {
  bool outputChecked = false;
  const int status = runAction(arguments, platform, out, diagnostics, outputChecked);
  // Output that never arrived is no success: a report, a cases file or a
  // usage text lost on a full disk or a closed stream ends with status 1,
  // as the simulator's lost worlds do.
  if (!outputChecked && !out.flush()) {
    diagnostics << "Output error: standard output could not be written\n";
    return 1;
  }
  return status;
}

}  // namespace dodar
