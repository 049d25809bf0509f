// A `Platform` double for pipeline tests: it keeps files in memory, logs every
// call in order, and fails or ends gcc in whatever way a test sets up.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/platform.h"

namespace dodar {

class FakePlatform : public Platform {
 public:
  /// Files that exist, by name, with their content.
  std::map<std::string, std::string> files;
  /// Every call, as "read NAME", "same A B", "write NAME", "run ARGS...",
  /// "delete NAME".
  std::vector<std::string> log;

  std::optional<IoFailure> writeFailure;
  std::optional<IoFailure> deleteFailure;
  /// Pairs of names that count as one existing file.
  std::vector<std::pair<std::string, std::string>> sameFiles;
  /// How gcc ends, or why it cannot be run or waited for.
  std::variant<ProcessEnd, IoFailure> gccOutcome = ProcessEnd{};

  std::variant<std::string, IoFailure> readFile(const std::string& path) override {
    log.push_back("read " + path);
    auto found = files.find(path);
    if (found == files.end()) {
      return IoFailure{path, "openFile", IoFailureKind::NoSuchThing, "No such file or directory"};
    }
    return found->second;
  }

  std::optional<IoFailure> writeFile(const std::string& path, std::string_view text) override {
    log.push_back("write " + path);
    if (writeFailure) return writeFailure;
    files[path] = std::string(text);
    return std::nullopt;
  }

  std::optional<IoFailure> deleteFile(const std::string& path) override {
    log.push_back("delete " + path);
    if (deleteFailure) return deleteFailure;
    files.erase(path);
    return std::nullopt;
  }

  bool isSameExistingFile(const std::string& first, const std::string& second) override {
    log.push_back("same " + first + " " + second);
    for (const auto& [a, b] : sameFiles) {
      if ((a == first && b == second) || (a == second && b == first)) return true;
    }
    return false;
  }

  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override {
    std::string entry = "run";
    for (const std::string& argument : argv) entry += " " + argument;
    log.push_back(entry);
    return gccOutcome;
  }
};

}  // namespace dodar
