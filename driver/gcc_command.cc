// Building gcc's argument vector.
#include "driver/gcc_command.h"

namespace dodar {

namespace {

// A relative name that gcc reads as a file whatever its first character:
// gcc takes "-..." for an option and "@..." for a file of further options
// (which may hold -wrapper and run any command).
std::string asFileArgument(const std::string& name) {
  return name.starts_with('-') || name.starts_with('@') ? "./" + name : name;
}

}  // namespace

std::vector<std::string> gccArguments(const FileNames& names) {
  return {"gcc",   asFileArgument(names.cFileName), "-o",    asFileArgument(names.executableName),
          "-Wall", "-pedantic",                     "-ansi", "-O2"};
}

bool gccWouldReadOptionsFromAFile(const FileNames& names) {
  return fileNamePart(names.cFileName).starts_with('@');
}

}  // namespace dodar
