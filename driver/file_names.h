// The three file names of one compilation (the source that is read, the
// executable that gcc writes, the C file in between), derived from the
// command line with the extension rules of paths.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dodar {

/// The names derived from the command line.
struct FileNames {
  /// The file that is read, and the name all source positions carry.
  std::string sourcePath;
  /// The output file handed to gcc.
  std::string executableName;
  /// The generated C file, deleted again once gcc has run.
  std::string cFileName;
};

/// The names for the file argument `file` and the output option's value.
FileNames deriveFileNames(std::string_view file, const std::optional<std::string>& output);

}  // namespace dodar
