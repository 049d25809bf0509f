// Each name in a command is quoted for this host's shell, or the command is
// left out when no quoting keeps a name whole or a name holds a character
// that a terminal would not show as it is.
#include "grading/replay_commands.h"

#include "grading/proof.h"
#include "grading/shown_text.h"

namespace dodar {

std::string traceFileOf(const std::string& program, size_t caseNumber) {
  std::string stem = program;
  const size_t slash = stem.find_last_of('/');
  if (stem.ends_with(".kog") && stem.size() - 4 > (slash == std::string::npos ? 0 : slash + 1)) {
    stem.resize(stem.size() - 4);
  }
  if (caseNumber > 0) (stem += '.') += std::to_string(caseNumber);
  return stem + ".trace";
}

std::optional<std::string> commandWord(std::string_view word) {
#ifdef _WIN32
  // The console takes a word in double quotes whole, but still acts on a
  // percent sign inside them, and a quote cannot stand in one.
  if (word.empty() || word.find_first_of("\"%") != std::string_view::npos) return std::nullopt;
  if (word.find_first_of(" \t&|<>^(),;=!") == std::string_view::npos) return std::string(word);
  std::string quoted(1, '"');
  quoted.append(word);
  return quoted += '"';
#else
  if (word.empty()) return std::nullopt;
  return shellWord(word);
#endif
}

std::optional<std::string> watchCommand(const CheckedCases& checked, size_t caseIndex,
                                        const std::string& caseName, const std::string& program) {
  const size_t number = caseIndex + 1;
  const std::string trace = traceFileOf(program, number);
  for (const std::string_view name :
       {std::string_view(checked.casesFile), std::string_view(program), std::string_view(trace),
        std::string_view(checked.dodar)}) {
    if (printable(name) != name) return std::nullopt;
  }
  // By its number, which no shell quotes; by its name only where another
  // case takes that number for its name.
  std::string named = std::to_string(number);
  if (checked.cases.namesNumber(number) && caseName != named) {
    if (!isUtf8(caseName)) return std::nullopt;
    named = caseName;
  }
  const std::optional<std::string> dodar = commandWord(checked.dodar);
  const std::optional<std::string> cases = commandWord(checked.casesFile);
  const std::optional<std::string> world = commandWord(named);
  const std::optional<std::string> traced = commandWord(trace);
  const std::optional<std::string> file = commandWord(program);
  if (!dodar || !cases || !world || !traced || !file) return std::nullopt;
  // An exercise's name is letters, digits, "-" and "_": no shell quotes it.
  const std::string exercise = checked.exercise ? " --exercise=" + *checked.exercise : "";
  return *dodar + " --test " + *cases + exercise + " --world " + *world + " | " + *dodar +
         " --run --trace=" + *traced + " --max-calls " + std::to_string(checked.maxCalls) + " -- " +
         *file;
}

std::optional<std::string> worldTraceCommand(const std::string& program,
                                             const std::vector<int>& world,
                                             unsigned long long maxCalls,
                                             const std::string& dodar) {
  const std::string trace = traceFileOf(program);
  for (const std::string* name : {&program, &trace, &dodar}) {
    if (name->empty() || printable(*name) != *name) return std::nullopt;
  }
  return "printf '1\\n" + worldText(world) + "\\n' | " + shellWord(dodar) +
         " --run --trace=" + shellWord(trace) + " --max-calls " + std::to_string(maxCalls) +
         " -- " + shellWord(program);
}

}  // namespace dodar
