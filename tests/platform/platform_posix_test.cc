// The POSIX host services, exercised on real files in a private temporary
// folder and on real child processes.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "platform/platform.h"

namespace dodar {
namespace {

class PosixPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dodar-platform-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  void writeBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  std::string readBytes(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Platform& platform_ = hostPlatform();
  std::filesystem::path folder_;
};

TEST_F(PosixPlatformTest, ReadFileKeepsEveryByteIncludingNulAndCarriageReturns) {
  const std::string bytes("state\0main\r\n{\xff}\r", 15);
  writeBytes("prog.kog", bytes);
  auto read = platform_.readFile(path("prog.kog"));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), bytes);

  writeBytes("empty.kog", "");
  read = platform_.readFile(path("empty.kog"));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "");
}

// Large enough for the buffer to be asked for huge pages.
TEST_F(PosixPlatformTest, ReadFileReadsALargeFileWhole) {
  std::string bytes((5 << 20) + 123, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7 + k / 4096);
  writeBytes("large.kog", bytes);
  auto read = platform_.readFile(path("large.kog"));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_TRUE(std::get<std::string>(read) == bytes);
}

TEST_F(PosixPlatformTest, ReadFileReportsAMissingFileAndAFolder) {
  auto missing = platform_.readFile(path("missing.kog"));
  ASSERT_TRUE(std::holds_alternative<IoFailure>(missing));
  EXPECT_EQ(formatIoFailure(std::get<IoFailure>(missing)),
            path("missing.kog") + ": openFile: does not exist (No such file or directory)");

  std::filesystem::create_directory(path("dir.kog"));
  auto folder = platform_.readFile(path("dir.kog"));
  ASSERT_TRUE(std::holds_alternative<IoFailure>(folder));
  EXPECT_EQ(formatIoFailure(std::get<IoFailure>(folder)),
            path("dir.kog") + ": openFile: inappropriate type (Is a directory)");
}

TEST_F(PosixPlatformTest, WriteFileCreatesAndTruncates) {
  writeBytes("out.zevarev.c", "a much longer previous content");
  EXPECT_EQ(platform_.writeFile(path("out.zevarev.c"), std::string("int\0x;\n", 7)), std::nullopt);
  EXPECT_EQ(readBytes("out.zevarev.c"), std::string("int\0x;\n", 7));
  EXPECT_EQ(platform_.writeFile(path("new.zevarev.c"), ""), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_regular_file(path("new.zevarev.c")));
}

TEST_F(PosixPlatformTest, WriteFileReportsAMissingFolderAndAFolderInTheWay) {
  std::optional<IoFailure> missing = platform_.writeFile(path("nodir/x.zevarev.c"), "x");
  ASSERT_TRUE(missing);
  EXPECT_EQ(formatIoFailure(*missing),
            path("nodir/x.zevarev.c") + ": openFile: does not exist (No such file or directory)");

  std::filesystem::create_directory(path("x.zevarev.c"));
  std::optional<IoFailure> inTheWay = platform_.writeFile(path("x.zevarev.c"), "x");
  ASSERT_TRUE(inTheWay);
  EXPECT_EQ(formatIoFailure(*inTheWay),
            path("x.zevarev.c") + ": openFile: inappropriate type (Is a directory)");
}

TEST_F(PosixPlatformTest, CreatedFileHoldsThePiecesInOrderAndNothingOfBefore) {
  writeBytes("out.zevarev.c", "a much longer previous content");
  auto created = platform_.createFile(path("out.zevarev.c"));
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OutputFile>>(created));
  OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(created);
  for (std::string_view piece : {std::string_view("int"), std::string_view("\0x", 2),
                                 std::string_view(""), std::string_view(";\n")}) {
    EXPECT_EQ(file.write(piece), std::nullopt);
  }
  EXPECT_EQ(file.close(), std::nullopt);
  EXPECT_EQ(readBytes("out.zevarev.c"), std::string("int\0x;\n", 7));
}

// Dropping the file without closing it is the way out after a failure; its
// descriptor must not stay behind.
TEST_F(PosixPlatformTest, CreatedFileDroppedWithoutClosingIsClosed) {
  auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd here";
  const auto before = openDescriptors();
  {
    auto created = platform_.createFile(path("dropped.zevarev.c"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OutputFile>>(created));
    EXPECT_EQ(std::get<std::unique_ptr<OutputFile>>(created)->write("x"), std::nullopt);
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(readBytes("dropped.zevarev.c"), "x");
}

// A file size limit stands in for a full disk: the write that crosses it
// fails, and what was written before it stays.
TEST_F(PosixPlatformTest, CreatedFileReportsAFailedWriteAsWriteFile) {
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t savedSignal = ::signal(SIGXFSZ, SIG_IGN);  // EFBIG, not death
  struct rlimit limited = saved;
  limited.rlim_cur = 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

  std::optional<IoFailure> first;
  std::optional<IoFailure> second;
  auto created = platform_.createFile(path("full.zevarev.c"));
  if (auto* file = std::get_if<std::unique_ptr<OutputFile>>(&created)) {
    first = (*file)->write("1234");
    second = (*file)->write("56789abcdef");
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, savedSignal);

  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OutputFile>>(created));
  EXPECT_EQ(first, std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_EQ(formatIoFailure(*second),
            path("full.zevarev.c") + ": writeFile: resource exhausted (File too large)");
  EXPECT_EQ(readBytes("full.zevarev.c"), "123456789a");
}

TEST_F(PosixPlatformTest, DeleteFileRemovesAndReportsWithoutAFileName) {
  writeBytes("x.zevarev.c", "x");
  EXPECT_EQ(platform_.deleteFile(path("x.zevarev.c")), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(path("x.zevarev.c")));

  std::optional<IoFailure> again = platform_.deleteFile(path("x.zevarev.c"));
  ASSERT_TRUE(again);
  EXPECT_EQ(formatIoFailure(*again), "DeleteFile: does not exist (No such file or directory)");
}

TEST_F(PosixPlatformTest, SameExistingFileFollowsOtherSpellingsAndLinks) {
  writeBytes("prog.kog", "x");
  writeBytes("other.kog", "x");
  std::filesystem::create_hard_link(path("prog.kog"), path("hard.kog"));
  std::filesystem::create_symlink("prog.kog", path("soft.kog"));

  EXPECT_TRUE(platform_.isSameExistingFile(path("prog.kog"), path("prog.kog")));
  EXPECT_TRUE(platform_.isSameExistingFile(path("./prog.kog"), path("prog.kog")));
  EXPECT_TRUE(platform_.isSameExistingFile(path("hard.kog"), path("prog.kog")));
  EXPECT_TRUE(platform_.isSameExistingFile(path("soft.kog"), path("prog.kog")));
  EXPECT_FALSE(platform_.isSameExistingFile(path("other.kog"), path("prog.kog")));
  EXPECT_FALSE(platform_.isSameExistingFile(path("missing"), path("prog.kog")));
  EXPECT_FALSE(platform_.isSameExistingFile(path("missing"), path("missing")));
}

TEST_F(PosixPlatformTest, RunProcessReportsExitStatusAndSignal) {
  auto success = platform_.runProcess({"true"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(success));
  EXPECT_TRUE(std::get<ProcessEnd>(success).succeeded());

  auto failure = platform_.runProcess({"sh", "-c", "exit 3"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(failure));
  EXPECT_FALSE(std::get<ProcessEnd>(failure).signalled);
  EXPECT_EQ(std::get<ProcessEnd>(failure).code, 3);

  auto killed = platform_.runProcess({"sh", "-c", "kill -9 $$"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(killed));
  EXPECT_TRUE(std::get<ProcessEnd>(killed).signalled);
  EXPECT_EQ(std::get<ProcessEnd>(killed).code, 9);
  EXPECT_FALSE(std::get<ProcessEnd>(killed).succeeded());
}

TEST_F(PosixPlatformTest, RunProcessPassesEachArgumentUnchangedWithoutAShell) {
  // The script fails unless it sees exactly these two arguments, unexpanded.
  auto run = platform_.runProcess({"sh", "-c",
                                   "test $# -eq 2 && test \"$1\" = 'a b;*$HOME' && test -z \"$2\"",
                                   "sh", "a b;*$HOME", ""});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
  EXPECT_TRUE(std::get<ProcessEnd>(run).succeeded());
}

TEST_F(PosixPlatformTest, RunProcessReportsAProgramNotOnTheSearchPath) {
  auto run = platform_.runProcess({"dodar-test-no-such-program", "x"});
  ASSERT_TRUE(std::holds_alternative<IoFailure>(run));
  EXPECT_EQ(formatIoFailure(std::get<IoFailure>(run)),
            "dodar-test-no-such-program: runProcess: does not exist (No such file or directory)");
}

// Sets a signal's disposition for the lifetime of the object.
class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &saved_);
  }
  ~SignalDisposition() { ::sigaction(signal_, &saved_, nullptr); }

 private:
  int signal_;
  struct sigaction saved_;
};

// A caller may ignore or block signals, and these pass across exec: an
// ignored SIGCHLD made the system reap gcc before dodar could wait for it,
// and gcc could not wait for its own children either.
TEST_F(PosixPlatformTest, RunProcessStartsTheChildWithDefaultSignalsAndWaitsDespiteSigchld) {
  SignalDisposition noChildSignal(SIGCHLD, SIG_IGN);
  SignalDisposition ignoredUser(SIGUSR1, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  sigset_t saved;
  ::sigprocmask(SIG_BLOCK, &blocked, &saved);

  auto run = platform_.runProcess({"true"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
  EXPECT_TRUE(std::get<ProcessEnd>(run).succeeded());
  for (const char* name : {"USR1", "USR2"}) {
    auto killed = platform_.runProcess({"sh", "-c", std::string("kill -") + name + " $$; exit 0"});
    ASSERT_TRUE(std::holds_alternative<ProcessEnd>(killed));
    EXPECT_TRUE(std::get<ProcessEnd>(killed).signalled) << name;
  }
  ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// nohup and shells without job control ignore these on purpose.
TEST_F(PosixPlatformTest, RunProcessKeepsAnEndingSignalThatTheCallerIgnores) {
  SignalDisposition ignoredHangup(SIGHUP, SIG_IGN);
  auto run = platform_.runProcess({"sh", "-c", "kill -HUP $$; kill -HUP $PPID; exit 0"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
  EXPECT_TRUE(std::get<ProcessEnd>(run).succeeded());
  EXPECT_EQ(std::get<ProcessEnd>(run).interruption, 0);
}

void noteSignal(int) {}

// Whether the process is gone or only waits to be reaped, given up to ten
// seconds to get there after its signal.
bool endsSoon(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    if (!std::getline(stat, fields)) return true;
    const size_t state = fields.rfind(')');
    if (state == std::string::npos || fields.compare(state, 3, ") Z") == 0) return true;
    ::usleep(10000);
  }
  return false;
}

// The child asks its parent, this test, to end, while a program that it
// started waits for a long time: the request must end both, and come back as
// the interruption, with the caller's own handler in place again.
TEST_F(PosixPlatformTest, RunProcessEndsTheChildWhenAskedToEndAndReportsIt) {
  if (!std::filesystem::exists("/proc/self/stat")) GTEST_SKIP() << "no /proc here";
  const std::pair<int, const char*> signals[] = {
      {SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGQUIT, "QUIT"}};
  for (const auto& [signal, name] : signals) {
    SignalDisposition callers(signal, noteSignal);
    const std::string pidFile = path(std::string("pid-") + name);
    auto run = platform_.runProcess({"sh", "-c",
                                     std::string("sh -c 'echo $$ > \"$0\"; kill -") + name + " " +
                                         std::to_string(::getpid()) + "; exec sleep 30' \"$0\"",
                                     pidFile, pidFile});
    ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run)) << name;
    const ProcessEnd end = std::get<ProcessEnd>(run);
    EXPECT_EQ(end.interruption, signal) << name;
    EXPECT_TRUE(end.signalled) << name;
    EXPECT_EQ(end.code, signal) << name;
    EXPECT_FALSE(end.succeeded()) << name;
    struct sigaction now;
    ::sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, noteSignal) << name;
    std::ifstream recorded(pidFile);
    pid_t grandchild = 0;
    ASSERT_TRUE(recorded >> grandchild) << name;
    EXPECT_TRUE(endsSoon(grandchild)) << name;
  }
}

// A stopped process (say one that wrote to a terminal set to stop background
// writers) acts on a signal only once continued; without that dodar would
// wait for it for ever.
TEST_F(PosixPlatformTest, RunProcessEndsAStoppedChildWhenAskedToEnd) {
  SignalDisposition callers(SIGTERM, noteSignal);
  auto run = platform_.runProcess(
      {"sh", "-c",
       "(sleep 0.2; kill -TERM " + std::to_string(::getpid()) + ") & kill -STOP $$; exit 0"});
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
  EXPECT_EQ(std::get<ProcessEnd>(run).interruption, SIGTERM);
  EXPECT_FALSE(std::get<ProcessEnd>(run).succeeded());
}

// A worker hands over what its job writes, and ends well only when its job
// returned true; one that crashes ends badly, and one let go early is
// ended.
TEST_F(PosixPlatformTest, WorkerHandsOverItsJobsBytesAndHowItEnded) {
  const auto readAll = [](WorkerProcess& worker) {
    std::string bytes;
    while (worker.read(bytes)) {
    }
    return bytes;
  };
  std::unique_ptr<WorkerProcess> writes = platform_.startWorker(
      [](const ByteSink& sink) { return sink("first ") && sink(std::string(100000, 'x')); });
  ASSERT_TRUE(writes);
  EXPECT_EQ(readAll(*writes), "first " + std::string(100000, 'x'));
  EXPECT_TRUE(writes->finished());

  std::unique_ptr<WorkerProcess> refuses =
      platform_.startWorker([](const ByteSink& sink) { return !sink("half"); });
  ASSERT_TRUE(refuses);
  EXPECT_EQ(readAll(*refuses), "half");
  EXPECT_FALSE(refuses->finished());

  std::unique_ptr<WorkerProcess> crashes = platform_.startWorker([](const ByteSink&) -> bool {
    ::raise(SIGSEGV);
    return true;
  });
  ASSERT_TRUE(crashes);
  EXPECT_EQ(readAll(*crashes), "");
  EXPECT_FALSE(crashes->finished());

  // One that would never end is ended when it is let go.
  std::unique_ptr<WorkerProcess> endless = platform_.startWorker([](const ByteSink& sink) -> bool {
    sink("started");
    for (;;) ::pause();
  });
  ASSERT_TRUE(endless);
  std::vector<WorkerProcess*> watched = {endless.get()};
  const std::optional<std::vector<size_t>> ready =
      platform_.readyWorkers(watched, std::chrono::milliseconds(10000));
  ASSERT_TRUE(ready);
  EXPECT_EQ(*ready, std::vector<size_t>{0});
  // Returns only once the worker has ended.
  endless.reset();
}

}  // namespace
}  // namespace dodar
