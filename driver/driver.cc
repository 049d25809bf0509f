// From the command line to the compilation.
#include "driver/driver.h"

#include "driver/command_line.h"
#include "driver/file_names.h"
#ifdef DODAR_HAS_LSP
#include "lsp/server.h"
#endif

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
  if (invocation->action == Action::kLsp) {
    out.flush();
#ifdef DODAR_HAS_LSP
    // The protocol's messages are the whole of standard output.
    return lsp::serve(0, 1);
#else
    out << "dodar: this build has no language server\n";
    return 1;
#endif
  }
  const FileNames names = deriveFileNames(invocation->file, invocation->output);
  return invocation->action == Action::kCompile
             ? compile(names, platform, out, diagnostics)
             : checkOrRun(names.sourcePath, invocation->action == Action::kRun, platform, out,
                          diagnostics);
}

}  // namespace dodar
