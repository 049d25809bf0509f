// The whole run of dodar for one command line: print the usage or the version
// when asked, refuse the line with the usage text, or derive the file names
// and compile.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/compilation.h"
#include "platform/platform.h"

namespace dodar {

/// Runs dodar on `arguments` (without the program name) and returns the exit
/// status; "--help" and "--version" print their text on `out` with status 0,
/// a command line that is not accepted prints the usage text on `out` and
/// gives status 1.
int runDodar(const std::vector<std::string>& arguments, Platform& platform, std::ostream& out,
             std::ostream& diagnostics);

}  // namespace dodar
