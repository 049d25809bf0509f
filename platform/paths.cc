// The rules over path text.
#include "platform/paths.h"

namespace dodar {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of a drive ("C:") or network share ("\\server", "//server")
// prefix, 0 when there is none. Such a prefix never holds the file-name part,
// so "//host.example" has no extension.
size_t drivePrefixLength(std::string_view path) {
  if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') return 2;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    size_t end = 2;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    return end;
  }
  return 0;
}

// Where the file-name part begins: after the last separator, and never inside
// the drive prefix.
size_t fileNameStart(std::string_view path) {
  const size_t prefix = drivePrefixLength(path);
  const size_t lastSeparator = path.find_last_of("/\\");
  if (lastSeparator == std::string_view::npos || lastSeparator < prefix) return prefix;
  return lastSeparator + 1;
}

// The index of the extension's ".", or npos when there is no extension.
size_t extensionStart(std::string_view path) {
  const size_t start = fileNameStart(path);
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < start) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string_view fileNamePart(std::string_view path) { return path.substr(fileNameStart(path)); }

std::string folderAbove(std::string_view path) {
  const size_t start = fileNameStart(path);
  if (start == 0) return {};
  const char separator = path[start - 1];
  const std::string_view folder = path.substr(0, start - 1);
  const std::string_view last = fileNamePart(folder);
  if (last.empty() || last == "." || last == "..") {
    return std::string(folder) + separator + ".." + separator;
  }
  return std::string(folder.substr(0, folder.size() - last.size()));
}

std::string_view takeExtension(std::string_view path) {
  const size_t dot = extensionStart(path);
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

std::string_view dropExtension(std::string_view path) {
  return path.substr(0, extensionStart(path));
}

std::string addExtension(std::string_view path, std::string_view extension) {
  std::string result(path);
  if (extension.empty()) return result;
  if (extension.front() != '.') result += '.';
  result += extension;
  return result;
}

}  // namespace dodar
