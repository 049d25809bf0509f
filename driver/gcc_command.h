// The argument vector with which the driver runs gcc on the C file.
#pragma once

#include <string>
#include <vector>

#include "driver/file_names.h"

namespace dodar {

/// `gcc CFILE -o EXECUTABLE -Wall -pedantic -ansi -O2`, each name that begins
/// with "-" written as "./" and the name so that gcc cannot take it for an
/// option.
std::vector<std::string> gccArguments(const FileNames& names);

}  // namespace dodar
