// The compilation of one source file: read it, parse, check, render C into
// the C file, run gcc, delete the C file, and decide the exit status; or
// only read, parse, check and perhaps run it without gcc. The
// stages are called by name; the host services come in as the one parameter
// that tests replace, so the whole sequence runs on real sources against a
// fake platform.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "backend/robot_code.h"
#include "driver/file_names.h"
#include "platform/platform.h"

namespace dodar {

struct Finding;  // hints/diagnosis.h

/// Compiles the source `names.sourcePath` into `names.executableName` and
/// returns the exit status: 0 when gcc succeeded, 1 otherwise. Diagnostics go
/// to `diagnostics`, each followed by its hint with `hints`; I/O failure
/// reports and the refusal to overwrite the source go to `out`, one line
/// each.
int compile(const FileNames& names, Platform& platform, std::ostream& out,
            std::ostream& diagnostics, bool hints = false);

/// Reads, parses and checks `sourcePath` as `compile` does, with the same
/// reports; a program that checks is then run without gcc when `run`, with
/// at most `maxCalls` calls (see `runRobotCode`), which gives the
/// status, and otherwise ends with status 0. No file is written and no
/// process started. With `hints`, a hint follows each report, and a
/// run-time error of the run.
/// With `traceFile`, the run's step trace and its standard error go to that
/// file, created only once the program has checked.
int checkOrRun(const std::string& sourcePath, bool run, unsigned long long maxCalls,
               Platform& platform, std::ostream& out, std::ostream& diagnostics, bool hints = false,
               const std::optional<std::string>& traceFile = std::nullopt);

/// The check of `checkOrRun`, without a run: the same reports, without
/// hints, and the same status; each report is handed with its hint to
/// `seen` as well, for a host that shows the reports its own way (the
/// engine), so that one check gives both.
int checkShowing(const std::string& sourcePath, Platform& platform, std::ostream& out,
                 std::ostream& diagnostics, const std::function<void(const Finding&)>& seen);

/// Reads, parses and checks `sourcePath` with the reports of `checkOrRun`,
/// and gives the instructions of a program that checks; nothing, having
/// reported why, for any other. Running out of memory is reported too.
/// With `refuseLinks`, a source that is a symbolic link is reported unread.
std::optional<RobotCode> checkedRobotCode(const std::string& sourcePath, Platform& platform,
                                          std::ostream& out, std::ostream& diagnostics,
                                          bool refuseLinks = false);

}  // namespace dodar
