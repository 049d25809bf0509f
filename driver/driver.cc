// From the command line to the compilation.
#include "driver/driver.h"

#include "driver/command_line.h"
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
  const FileNames names = deriveFileNames(invocation->file, invocation->output);
  return invocation->action == Action::kCompile
             ? compile(names, platform, out, diagnostics)
             : checkOrRun(names.sourcePath, invocation->action == Action::kRun, platform, out,
                          diagnostics);
}

}  // namespace dodar
