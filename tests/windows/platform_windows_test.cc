// The Windows host services on real files and real child processes, run
// under Wine by run_wine.py. The child processes are this test program
// itself, started in one of its helper modes (see main below): that is how
// an argument vector is checked against the system's own splitting rules.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_text.h"

namespace dodar {
namespace {

// On Windows a wchar_t holds one UTF-16 unit, so the units are copied one for one and a surrogate
// pair stays two elements.
std::wstring wide(const std::string& text) {
  const std::u16string units = utf8ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

// Reads up to the first NUL, so `text` must be NUL-terminated.
std::string narrow(const wchar_t* text) {
  return utf16ToUtf8(std::u16string(text, text + std::wcslen(text)));
}

// The path of the running executable. Tests that need a child start this same program with a
// helper mode as its first argument, which main picks out before any test runs.
std::string thisProgram() {
  wchar_t name[MAX_PATH];
  GetModuleFileNameW(nullptr, name, MAX_PATH);
  return narrow(name);
}

// Gives each test an empty folder of its own and the host's platform. The folder name depends only
// on the process id, so tests in one run share it one after another: TearDown has to remove it, or
// the next SetUp fails in CreateDirectoryW.
class WindowsPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, base), 0u);
    // GetTempPathW returns a path that ends in a backslash, so the name is appended without a
    // separator. The process id keeps runs that overlap apart.
    folder_ = narrow(base) + "dodar-platform-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(wide(folder_).c_str(), nullptr));
  }
  void TearDown() override {
    SHFILEOPSTRUCTW remove{};
    std::wstring from = wide(folder_) + L'\0';  // the list ends with two NULs
    remove.wFunc = FO_DELETE;
    remove.pFrom = from.c_str();
    // No dialog may appear: nobody is there to answer a confirmation or an error box, and the run
    // would hang on it.
    remove.fFlags = FOF_NO_UI;
    SHFileOperationW(&remove);
  }

  std::string path(const std::string& name) const { return folder_ + "\\" + name; }

  // Writes through the Win32 API and not through `platform_`, so the bytes land without line-end
  // translation and a test knows exactly what is on disk. An existing file is replaced.
  void writeBytes(const std::string& name, const std::string& bytes) const {
    HANDLE file = CreateFileW(wide(path(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  std::string readBytes(const std::string& name) const {
    // Binary mode keeps CR LF visible to the test. A file that cannot be opened reads as an empty
    // string, not as an error.
    std::ifstream in(wide(path(name)).c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Platform& platform_ = hostPlatform();
  std::string folder_;
};

TEST_F(WindowsPlatformTest, ReadFileTurnsCrLfIntoLfAndKeepsLoneCrAndCtrlZ) {
  // The length is spelled out because the text holds a NUL, where a plain literal would end. The
  // literal is split after \x1a because the "d" would otherwise be read as another hex digit. Of
  // the 13 bytes, two CR LF pairs lose their CR, which leaves 11; in "\r\r\n" only the second CR
  // goes.
  writeBytes("prog.kog", std::string("a\r\nb\rc\x1a"
                                     "d\r\r\n\0e\r",
                                     13));
  auto read = platform_.readFile(path("prog.kog"));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), std::string("a\nb\rc\x1a"
                                                     "d\r\n\0e\r",
                                                     11));
}

TEST_F(WindowsPlatformTest, WriteFileWritesEveryLineFeedAsCrLf) {
  // A CR already in the text gets no special treatment: "b\r\n" becomes "b\r\r\n", since the line
  // feed gains its own CR whatever stands before it.
  ASSERT_EQ(platform_.writeFile(path("out.c"), "a\nb\r\n\n"), std::nullopt);
  EXPECT_EQ(readBytes("out.c"), "a\r\nb\r\r\n\r\n");
  // Longer than one translated piece, with a line feed at the seam.
  const std::string longText = std::string((1 << 16) - 1, 'x') + "\n" + std::string(10, 'y');
  // After 65,535 x's the line feed is byte 65,536, the last one before the 1 << 16 boundary, and
  // the y's follow on the other side.
  ASSERT_EQ(platform_.writeFile(path("long.c"), longText), std::nullopt);
  EXPECT_EQ(readBytes("long.c"), std::string((1 << 16) - 1, 'x') + "\r\n" + std::string(10, 'y'));
}

// The C file comes in pieces; a line feed at the end or start of a piece is
// translated like any other.
TEST_F(WindowsPlatformTest, CreatedFileHoldsThePiecesInOrderWithCrLf) {
  // The old content is longer than the new, so a file that was not truncated would show a leftover
  // tail.
  writeBytes("out.c", "a much longer previous content");
  auto created = platform_.createFile(path("out.c"));
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OutputFile>>(created));
  // The variant in `created` still owns the file, so it has to outlive this reference.
  OutputFile& file = *std::get<std::unique_ptr<OutputFile>>(created);
  // Joined, the pieces are "a\n\nb\r\n". The CR that ends one piece and the line feed that starts
  // the next are not taken as a finished pair: the line feed still gains a CR, giving "b\r\r\n".
  // The empty piece adds nothing.
  for (std::string_view piece : {"a\n", "", "\nb", "\r", "\n"}) {
    EXPECT_EQ(file.write(piece), std::nullopt);
  }
  EXPECT_EQ(file.close(), std::nullopt);
  EXPECT_EQ(readBytes("out.c"), "a\r\n\r\nb\r\r\n");
}

// Dropped without closing after a failure, the file must be closed all the
// same, or it could not be deleted.
TEST_F(WindowsPlatformTest, CreatedFileDroppedWithoutClosingCanBeDeleted) {
  {
    // The enclosing block ends the life of `created`, which destroys the OutputFile without a call
    // to close(). What was written before must still be on disk afterwards.
    auto created = platform_.createFile(path("dropped.c"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<OutputFile>>(created));
    EXPECT_EQ(std::get<std::unique_ptr<OutputFile>>(created)->write("x\n"), std::nullopt);
  }
  EXPECT_EQ(readBytes("dropped.c"), "x\r\n");
  EXPECT_EQ(platform_.deleteFile(path("dropped.c")), std::nullopt);
}

// The C file is written only as a file of its own: another name of the same
// file, or a link to one, is refused and what it leads to stays as it was.
// Each is tested where this system lets the test make one.
TEST_F(WindowsPlatformTest, CreatedFileRefusesAHardLinkOrASymbolicLink) {
  writeBytes("notes.txt", "my notes");
  // The new name comes first, the existing file second. Where the file system has no hard links
  // the call fails and this part is skipped.
  if (CreateHardLinkW(wide(path("hard.c")).c_str(), wide(path("notes.txt")).c_str(), nullptr)) {
    auto created = platform_.createFile(path("hard.c"));
    ASSERT_TRUE(std::holds_alternative<IoFailure>(created));
    EXPECT_EQ(formatIoFailure(std::get<IoFailure>(created)),
              path("hard.c") + ": openFile: inappropriate type (has other hard links)");
    // Unchanged content shows that the refusal comes before anything is truncated.
    EXPECT_EQ(readBytes("notes.txt"), "my notes");
  }
  // Wine makes a Unix symbolic link, which it shows as the file it leads to,
  // not as a reparse point.
  const bool madeLink =
      CreateSymbolicLinkW(wide(path("soft.c")).c_str(), wide(path("notes.txt")).c_str(), 0);
  // GetFileAttributesW describes the link itself and does not follow it, so the reparse flag tells
  // whether the system shows a real symbolic link here.
  const DWORD linkAttributes = GetFileAttributesW(wide(path("soft.c")).c_str());
  if (madeLink && linkAttributes != INVALID_FILE_ATTRIBUTES &&
      (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    auto created = platform_.createFile(path("soft.c"));
    if (std::holds_alternative<IoFailure>(created)) {
      EXPECT_EQ(formatIoFailure(std::get<IoFailure>(created)),
                path("soft.c") + ": openFile: inappropriate type (is a symbolic link)");
    } else {
      // This failure does not end the test, so the check of notes.txt below still runs.
      ADD_FAILURE() << "a symbolic link was opened for writing";
    }
    EXPECT_EQ(readBytes("notes.txt"), "my notes");
  }
}

TEST_F(WindowsPlatformTest, NamesBeyondAsciiReachTheFileSystem) {
  const std::string name = path(
      "sm\xC3\xB8rrebr\xC3\xB8"
      "d \xE2\x82\xAC.c");
  ASSERT_EQ(platform_.writeFile(name, "x\n"), std::nullopt);
  // Looks the name up through the system directly. Writing and reading back through `platform_`
  // alone would also pass if both garbled the name in the same way.
  EXPECT_NE(GetFileAttributesW(wide(name).c_str()), INVALID_FILE_ATTRIBUTES);
  auto read = platform_.readFile(name);
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "x\n");
  EXPECT_EQ(platform_.deleteFile(name), std::nullopt);
  EXPECT_EQ(GetFileAttributesW(wide(name).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WindowsPlatformTest, SameFileIsFoundWhateverTheSpelling) {
  writeBytes("prog.kog", "x");
  writeBytes("other.kog", "x");
  EXPECT_TRUE(platform_.isSameExistingFile(path("prog.kog"), path("PROG.KOG")));
  // With a folder "T\dodar-platform-7" this spells
  // "T\dodar-platform-7\.\..\dodar-platform-7/prog.kog": stay, go up, come back in, then a forward
  // slash.
  EXPECT_TRUE(platform_.isSameExistingFile(
      path("prog.kog"),
      folder_ + "\\.\\..\\" + folder_.substr(folder_.rfind('\\') + 1) + "/prog.kog"));
  // Both files hold "x", so equal content must not count as the same file.
  EXPECT_FALSE(platform_.isSameExistingFile(path("prog.kog"), path("other.kog")));
  EXPECT_FALSE(platform_.isSameExistingFile(path("prog.kog"), path("missing.kog")));
}

TEST_F(WindowsPlatformTest, FailuresNameTheStepAndTheKind) {
  CreateDirectoryW(wide(path("dir.kog")).c_str(), nullptr);
  struct Case {
    const char* what;
    std::optional<IoFailure> failure;
    std::optional<std::string> fileName;
    const char* operation;
    IoFailureKind kind;
  };
  // Yields nullopt when the read succeeds, which the has_value() check in the loop then reports.
  auto readFailure = [&](const std::string& name) -> std::optional<IoFailure> {
    auto read = platform_.readFile(name);
    if (auto* failure = std::get_if<IoFailure>(&read)) return *failure;
    return std::nullopt;
  };
  // The operations run here, while the list is built; the loop below only compares their results.
  const std::vector<Case> cases = {
      {"missing source", readFailure(path("missing.kog")), path("missing.kog"), "openFile",
       IoFailureKind::NoSuchThing},
      {"source in a missing folder", readFailure(path("none\\x.kog")), path("none\\x.kog"),
       "openFile", IoFailureKind::NoSuchThing},
      {"folder as source", readFailure(path("dir.kog")), path("dir.kog"), "openFile",
       IoFailureKind::InappropriateType},
      {"C file in a missing folder", platform_.writeFile(path("none\\x.c"), "x"), path("none\\x.c"),
       "openFile", IoFailureKind::NoSuchThing},
      {"folder in place of the C file", platform_.writeFile(path("dir.kog"), "x"), path("dir.kog"),
       "openFile", IoFailureKind::InappropriateType},
      {"deleting a missing file", platform_.deleteFile(path("missing.c")), std::nullopt,
       "DeleteFile", IoFailureKind::NoSuchThing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.failure.has_value());
    EXPECT_EQ(c.failure->fileName, c.fileName);
    EXPECT_EQ(c.failure->operation, c.operation);
    EXPECT_EQ(c.failure->kind, c.kind);
    // System message texts usually end in a line break, which must be stripped before the text
    // becomes a description.
    if (c.failure->description) {
      EXPECT_FALSE(c.failure->description->empty());
      EXPECT_NE(c.failure->description->back(), '\n');
    }
  }
}

TEST_F(WindowsPlatformTest, AFileHeldOpenCannotBeDeleted) {
  writeBytes("held.c", "x");
  // Sharing is granted for reading but not for deletion, so DeleteFile meets a sharing violation
  // while this handle is open.
  HANDLE held = CreateFileW(wide(path("held.c")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::optional<IoFailure> failure = platform_.deleteFile(path("held.c"));
  // Closed before the assertions, since a failing ASSERT leaves the test at once and an open
  // handle would keep TearDown from removing the folder.
  CloseHandle(held);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->operation, "DeleteFile");
  EXPECT_EQ(failure->fileName, std::nullopt);
  EXPECT_EQ(failure->kind, IoFailureKind::ResourceBusy);
}

TEST_F(WindowsPlatformTest, ArgumentsReachTheChildExactly) {
  const std::vector<std::string> arguments = {"plain",
                                              "",
                                              "two words",
                                              "tab\there",
                                              "say \"hi\"",
                                              "back\\slash",
                                              "trailing\\",
                                              "trailing space\\",
                                              "\\\"",
                                              "\\\\\"x\\\\",
                                              "\"",
                                              "a\\\\b c",
                                              "sm\xC3\xB8rrebr\xC3\xB8"
                                              "d",
                                              "-o",
                                              "a=\"b c\"\\"};
  // The child skips its first three arguments and writes the rest to argv.txt, one per line, so an
  // empty argument shows up as an empty line.
  std::vector<std::string> argv = {thisProgram(), "--record-arguments", path("argv.txt")};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto run = platform_.runProcess(argv);
  ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
  EXPECT_TRUE(std::get<ProcessEnd>(run).succeeded());
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(readBytes("argv.txt"), expected);
}

TEST_F(WindowsPlatformTest, OnlyExitCodeZeroSucceeds) {
  // 256 has a zero low byte and would pass for success if the code were cut to eight bits. The
  // last two exceed the range of a signed 32-bit int, hence the comparison as unsigned.
  for (const unsigned code : {0u, 1u, 3u, 255u, 256u, 0xC0000005u, 0xC000013Au}) {
    SCOPED_TRACE(code);
    auto run = platform_.runProcess({thisProgram(), "--exit-with", std::to_string(code)});
    ASSERT_TRUE(std::holds_alternative<ProcessEnd>(run));
    const ProcessEnd end = std::get<ProcessEnd>(run);
    EXPECT_EQ(end.succeeded(), code == 0);
    EXPECT_EQ(static_cast<unsigned>(end.code), code);
  }
}

TEST_F(WindowsPlatformTest, AMissingProgramIsAFailureToStartIt) {
  auto run = platform_.runProcess({"dodar-no-such-program", "x"});
  ASSERT_TRUE(std::holds_alternative<IoFailure>(run));
  const IoFailure failure = std::get<IoFailure>(run);
  // The failure names the program as the caller gave it.
  EXPECT_EQ(failure.fileName, "dodar-no-such-program");
  EXPECT_EQ(failure.operation, "runProcess");
  EXPECT_EQ(failure.kind, IoFailureKind::NoSuchThing);
}

// The helper modes in which the test program is its own child process.
int helperMode(int count, wchar_t** arguments) {
  const std::wstring mode = arguments[1];
  if (mode == L"--exit-with" && count == 3) {
    // Ends the process here with the full 32-bit code. Returned as an int, 0xC0000005 would be
    // negative, and main would take it for "no helper mode" and run the tests.
    ExitProcess(static_cast<UINT>(std::wcstoul(arguments[2], nullptr, 10)));
  }
  if (mode == L"--record-arguments" && count >= 3) {
    std::ofstream out(arguments[2], std::ios::binary);
    // Arguments 0 to 2 are the program, the mode and the output file.
    for (int k = 3; k < count; ++k) out << narrow(arguments[k]) << '\n';
    return out ? 0 : 1;
  }
  return -1;
}

}  // namespace
}  // namespace dodar

int main(int argc, char** argv) {
  int count = 0;
  // Split from the wide command line, because `argv` holds the arguments in the ANSI code page,
  // where some characters would be lost.
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments != nullptr && count >= 2) {
    const int status = dodar::helperMode(count, arguments);
    // A helper child has to stop before RUN_ALL_TESTS, or it would run the tests itself and start
    // further children. A negative status means that the arguments name no helper mode, so options
    // meant for GoogleTest pass through.
    if (status >= 0) return status;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
