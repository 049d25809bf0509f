// From the command line to the compilation.
#include "driver/driver.h"

#include "driver/case_commands.h"
#include "driver/command_line.h"
#include "driver/compilation.h"
#include "driver/file_names.h"

namespace dodar {

int runDodar(const std::vector<std::string>& arguments, Platform& platform,
             std::ostream& out, std::ostream& diagnostics) {
  const ParsedArguments parsed = parseArguments(arguments);
  if (parsed.help) {
    out << usageText();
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
  switch (invocation->action) {
    case Action::kTest: return testPrograms(*invocation, platform, out, diagnostics);
    case Action::kCaseWorld: return printCaseWorld(*invocation, platform, out, diagnostics);
    case Action::kMakeCases: return makeCases(*invocation, platform, out, diagnostics);
    case Action::kRun:
    case Action::kCheck:
      return checkOrRun(deriveFileNames(invocation->file, invocation->output).sourcePath,
                        invocation->action == Action::kRun, invocation->maxCalls, platform, out,
                        diagnostics);
    case Action::kCompile: break;
  }
  return compile(deriveFileNames(invocation->file, invocation->output), platform, out, diagnostics);
}

}  // namespace dodar
