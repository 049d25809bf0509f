// Compiling and running generated programs from tests, on POSIX systems: the
// child process gets its streams from files in the test's own folder, so no
// pipe can fill up and block it.
#include "tests/backend/compile_and_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dodar::test {
namespace {

// A failed open leaves the stream in a failed state, so the single check after the write reports
// that case too.
void writeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not an error. runProcess relies on this
// when the child exits before creating its output files.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so the pattern must
  // be a writable string.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dodar-backend-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

ProcessResult runProcess(const std::vector<std::string>& argv, std::string_view stdinText,
                         const TempDir& workDir, const ProcessLimits& limits) {
  // Shared by all calls, so runs in the same folder, even from several threads, get distinct
  // names: process-0, process-1 and so on.
  static std::atomic<int> counter{0};
  const std::string stem = workDir.file("process-" + std::to_string(counter++));
  const std::string inPath = stem + ".in";
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  writeFile(inPath, stdinText);

  // Everything the child needs is prepared before the fork.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const std::string& dir = workDir.path();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Opened before the chdir below, so that relative paths still resolve against the parent's
    // folder.
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0) {
      // _exit, unlike exit, does not flush stdio buffers copied from the parent, whose pending
      // output would otherwise appear twice.
      _exit(127);
    }
    if (limits.stdinClosed) close(0);
    for (const auto& [fd, target] :
         {std::pair{1, &limits.stdoutTarget}, std::pair{2, &limits.stderrTarget}}) {
      if (!*target) continue;
      // open returns the lowest free descriptor, which is the one just closed as long as 0 is in
      // use. With stdinClosed, a path target would land on 0, and the child exits with 127.
      close(fd);
      if (**target != "closed" && open((*target)->c_str(), O_WRONLY) != fd) _exit(127);
    }
    if (limits.addressSpace) {
      // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit; it
      // stays in force across the exec.
      const rlimit limit{*limits.addressSpace, *limits.addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    execvp(args[0], args.data());
    // Reached only when execvp fails.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProcessResult result;
  // Without WUNTRACED, waitpid reports only ended children, so one that did not exit was killed:
  // SIGSEGV (11) gives 139.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  for (const std::string* path : {&inPath, &outPath, &errPath}) std::remove(path->c_str());
  return result;
}

const std::vector<std::string>& driverGccOptions() {
  static const std::vector<std::string> options = {"-Wall", "-pedantic", "-ansi", "-O2"};
  return options;
}

const std::vector<std::string>& sanitizerOptions() {
  static const std::vector<std::string> options = {"-fsanitize=address,undefined",
                                                   "-fno-sanitize-recover=all", "-g"};
  return options;
}

CompiledProgram compileC(const TempDir& dir, std::string_view name, std::string_view cText,
                         const std::vector<std::string>& extraOptions) {
  CompiledProgram program;
  const std::string source = dir.file(std::string(name) + ".c");
  // The path holds a "/", so runProcess can start it later without a PATH search.
  program.executable = dir.file(name);
  writeFile(source, cText);
  std::vector<std::string> argv = {"gcc", source, "-o", program.executable};
  argv.insert(argv.end(), driverGccOptions().begin(), driverGccOptions().end());
  argv.push_back("-Werror");
  // The simulator reads itself as a system header, where gcc shows no
  // warning; the tests want to see every warning that its code would give.
  argv.push_back("-DZEVAREV_SHOW_WARNINGS");
  // Last, so that an extra "-O0" overrides the driver's "-O2".
  argv.insert(argv.end(), extraOptions.begin(), extraOptions.end());
  const ProcessResult gcc = runProcess(argv, "", dir);
  program.diagnostics = gcc.out + gcc.err;
  // If gcc cannot be started, the status is 127 and ok is false, although diagnostics is empty.
  program.ok = gcc.exitStatus == 0 && program.diagnostics.empty();
  return program;
}

}  // namespace dodar::test
