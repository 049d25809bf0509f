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

/// True when the prelude's `#include __FILE_NAME__` finds the very C file
/// that dodar wrote: gcc writes the file-name part into that string with
/// `\` and `"` escaped, which an include name does not undo, and a control
/// character or a byte outside ASCII need not come back as it went. For
/// such a name the C file is written without the self-include.
bool selfIncludeFindsTheCFile(const FileNames& names);

}  // namespace dodar
