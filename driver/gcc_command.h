// The argument vector with which the driver runs gcc on the C file.
#pragma once

#include <string>
#include <vector>

#include "driver/file_names.h"

namespace dodar {

/// `gcc CFILE -o EXECUTABLE -Wall -pedantic -ansi -O2`, each name that begins
/// with "-" or "@" written as "./" and the name so that gcc cannot take it for
/// an option or a file of options.
std::vector<std::string> gccArguments(const FileNames& names);

/// True when gcc would run its compiler with an argument that it reads as a
/// file of options, which no "./" can prevent: gcc hands the C file's
/// file-name part, without its folder, to the compiler as the base name of
/// its dump files, so a C file named "@p.zevarev.c" makes the compiler read
/// options (even plugins to load) out of a file "p.zevarev.c".
bool gccWouldReadOptionsFromAFile(const FileNames& names);

}  // namespace dodar
