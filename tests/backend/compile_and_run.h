// Test support for generated C: a temporary folder that cleans up after
// itself, running a program with given standard input while capturing its
// standard output, standard error and exit status, and compiling C text with
// gcc under the options that dodar passes, warnings turned into errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodar::test {

/// A fresh folder under $TMPDIR (or /tmp), removed with all its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// `path()` + "/" + `name`.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

/// What a finished process left behind.
struct ProcessResult {
  /// The exit status, or 128 + the signal number for a killed process, or
  /// 127 when the program could not be started.
  int exitStatus = -1;
  std::string out;
  std::string err;
};

/// Limits applied to the started process only.
struct ProcessLimits {
  /// Maximum size of its address space in bytes, to make allocations fail.
  std::optional<uint64_t> addressSpace;
  /// Where its standard output goes instead of the captured file: a path to
  /// open for writing (such as "/dev/full"), or "closed" for no stream at all.
  std::optional<std::string> stdoutTarget = std::nullopt;
  /// The same for its standard error.
  std::optional<std::string> stderrTarget = std::nullopt;
  /// Whether its standard input is closed instead of holding the text.
  bool stdinClosed = false;
};

/// Runs `argv` (argv[0] looked up on PATH unless it holds a "/") in `workDir`
/// with `stdinText` as standard input and waits for it. The captured streams
/// pass through files in `workDir`, which are removed again.
ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view stdinText,
                         const TempDir& workDir, const ProcessLimits& limits = {});

/// The options that dodar passes to gcc after the output name.
const std::vector<std::string>& driverGccOptions();

/// A compiled program, or gcc's diagnostics.
struct CompiledProgram {
  bool ok = false;
  std::string executable;
  /// gcc's standard output and error together; empty when it compiled cleanly.
  std::string diagnostics;
};

/// Writes `cText` to `<dir>/<name>.c` and compiles it into `<dir>/<name>`
/// with the driver's options, "-Werror" and `extraOptions`. `ok` only when
/// gcc succeeded without printing anything.
CompiledProgram compileC(const TempDir& dir, std::string_view name, std::string_view cText,
                         const std::vector<std::string>& extraOptions = {});

/// The options that make gcc build a simulator checked by the address and
/// undefined-behaviour sanitizers, stopping at the first finding.
const std::vector<std::string>& sanitizerOptions();

}  // namespace dodar::test
