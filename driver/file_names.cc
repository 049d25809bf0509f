// The file names of a compilation.
#include "driver/file_names.h"

#include "platform/paths.h"

namespace dodar {

FileNames deriveFileNames(std::string_view file, const std::optional<std::string>& output) {
  FileNames names;
  names.sourcePath = addExtension(dropExtension(file), "kog");
  names.executableName = std::string(dropExtension(output ? std::string_view(*output) : file));
  // Built from the executable's name, not the source's, so an output option moves the C file too;
  // without one both names come from `file`.
  names.cFileName = std::string(dropExtension(names.executableName)) + ".zevarev.c";
  return names;
}

}  // namespace dodar
