// A `Platform` double for pipeline tests: it keeps files in memory, logs every
// call in order, and fails or ends gcc in whatever way a test sets up.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dodar {

class FakePlatform : public Platform {
 public:
  /// Files that exist, by name, with their content.
  std::map<std::string, std::string> files;
  /// Every call, as "read NAME", "same A B", "create NAME", "write NAME"
  /// (one per piece), "close NAME", "run ARGS...", "delete NAME".
  std::vector<std::string> log;

  std::optional<IoFailure> createFailure;
  /// Creating a file throws std::bad_alloc, as any step may.
  bool createRunsOutOfMemory = false;
  /// The failure of the write of piece number `writeFailureAt` (from 0) and
  /// of every later one.
  std::optional<IoFailure> writeFailure;
  size_t writeFailureAt = 0;
  std::optional<IoFailure> closeFailure;
  std::optional<IoFailure> deleteFailure;
  /// The last text of each file deleted.
  std::map<std::string, std::string> deleted;
  /// Pairs of names that count as one existing file.
  std::vector<std::pair<std::string, std::string>> sameFiles;
  /// A request to end comes once more than `interruptAfterWrites` pieces
  /// are written: `interruption` returns `interruptSignal` from then on.
  size_t interruptAfterWrites = static_cast<size_t>(-1);
  int interruptSignal = 2;
  size_t writesSoFar = 0;
  /// A request to end has come before anything was written.
  bool interruptedFromTheStart = false;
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

  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    log.push_back("create " + path);
    if (createRunsOutOfMemory) throw std::bad_alloc();
    if (createFailure) return *createFailure;
    files[path].clear();
    return std::make_unique<FakeOutputFile>(*this, path);
  }

  std::optional<IoFailure> deleteFile(const std::string& path) override {
    log.push_back("delete " + path);
    if (deleteFailure) return deleteFailure;
    auto found = files.find(path);
    if (found != files.end()) {
      deleted[path] = std::move(found->second);
      files.erase(found);
    }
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

  void holdInterruptions() override { log.push_back("hold"); }

  int interruption() override {
    if (ended) return 0;
    return interruptedFromTheStart || writesSoFar > interruptAfterWrites ? interruptSignal : 0;
  }

  // A real host never returns from here; the fake notes it, and from then
  // on, as if it had ended, no request is pending.
  void endByInterruption(int interruption) override {
    log.push_back("end by " + std::to_string(interruption));
    ended = true;
  }
  bool ended = false;

 private:
  // Appends each piece to the file's content in `files`, as it comes.
  class FakeOutputFile final : public OutputFile {
   public:
    FakeOutputFile(FakePlatform& platform, std::string path)
        : platform_(platform), path_(std::move(path)) {}

    std::optional<IoFailure> write(std::string_view piece) override {
      platform_.log.push_back("write " + path_);
      ++platform_.writesSoFar;
      if (platform_.writeFailure && writes_++ >= platform_.writeFailureAt) {
        return platform_.writeFailure;
      }
      platform_.files[path_].append(piece);
      return std::nullopt;
    }
    std::optional<IoFailure> close() override {
      platform_.log.push_back("close " + path_);
      return platform_.closeFailure;
    }

   private:
    FakePlatform& platform_;
    std::string path_;
    size_t writes_ = 0;
  };
};

}  // namespace dodar
