// Paths as plain text: their file-name part, the folder above them, and
// their extension. Both "/" and "\" separate folders and drive or share
// prefixes are recognised on every host, so that names come out the same
// wherever dodar runs.
#pragma once

#include <string>
#include <string_view>

namespace dodar {

/// The extension of the path's file-name part: its last "." and everything
/// after it, or "" when that part has no ".". "a." has the extension ".".
std::string_view takeExtension(std::string_view path);

/// The file-name part of the path: what follows its last separator and its
/// drive or share prefix.
std::string_view fileNamePart(std::string_view path);

/// The folder above the one that holds the file at `path`, with its
/// separator, written plainly where it can be: "/usr/bin/dodar" gives
/// "/usr/", "build/dodar" "" and "./dodar" "./../"; "" for a path without
/// a folder. Where files installed beside a program are found.
std::string folderAbove(std::string_view path);

/// The path without its extension; unchanged when it has none.
std::string_view dropExtension(std::string_view path);

/// The path with `extension` appended: as is when it begins with ".", after a
/// "." otherwise; an empty extension leaves the path unchanged.
std::string addExtension(std::string_view path, std::string_view extension);

}  // namespace dodar
