// The commands a report shows that replay a run with its step trace, for
// the playground: of a program on a case, and on a proof's world. A command
// is shown only where it is exactly the command that copying it runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grading/case_report.h"

namespace dodar {

/// The command that writes the step trace of `program` on the case
/// `caseName`, number `caseIndex` from 0, for the playground, as this host's
/// shell takes it (a POSIX shell, or the Windows console); nothing when a
/// name holds a character that `printable` would change, or one the
/// console cannot take, since no command shown could then be the one that
/// copying it runs. The case is named by its number, which needs no
/// quoting, unless another case is named that number.
std::optional<std::string> watchCommand(const CheckedCases& checked, size_t caseIndex,
                                        const std::string& caseName, const std::string& program);

/// The file a program's trace on the case numbered `caseNumber` (from 1) is
/// written to: its name with ".N.trace" in place of ".kog"; with no number,
/// ".trace".
std::string traceFileOf(const std::string& program, size_t caseNumber = 0);

/// `word` as one word of a command in this host's shell; nothing when no
/// quoting there keeps it whole.
std::optional<std::string> commandWord(std::string_view word);

/// The POSIX shell command that writes the trace of `program` on `world`,
/// run by `dodar`; nothing when a name holds a character that `printable`
/// would change.
std::optional<std::string> worldTraceCommand(const std::string& program,
                                             const std::vector<int>& world,
                                             unsigned long long maxCalls,
                                             const std::string& dodar = "dodar");

}  // namespace dodar
