// Building gcc's argument vector.
#include "driver/gcc_command.h"

#include <string_view>

#include "platform/paths.h"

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
  return {"gcc",   asFileArgument(names.cFileName),
          "-o",    asFileArgument(names.executableName),
          "-Wall", "-pedantic",
          "-ansi", "-O2"};
}

bool gccWouldReadOptionsFromAFile(const FileNames& names) {
  return fileNamePart(names.cFileName).starts_with('@');
}

bool selfIncludeFindsTheCFile(const FileNames& names) {
  // gcc's own idea of the file-name part: on POSIX hosts a "\\" is a
  // character of the name, on Windows a separator as for dodar.
#ifdef _WIN32
  const std::string_view part = fileNamePart(names.cFileName);
#else
  const std::string_view path = names.cFileName;
  const std::string_view part = path.substr(path.rfind('/') + 1);
#endif
  for (const char c : part) {
    if (c < ' ' || c > '~' || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace dodar
