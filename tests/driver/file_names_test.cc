// The three file names derived from the command line.
#include "driver/file_names.h"

#include <gtest/gtest.h>

namespace dodar {
namespace {

// Checks `deriveFileNames` row by row, each row holding the two inputs and the three names they
// must give. The source is the input with any extension replaced by `.kog`. The executable is the
// given output, or else the input, without its last extension. The C file starts from the
// executable name, which loses one more extension before `.zevarev.c` is added: an output of
// `a.b.c` gives `a.b`, then `a.zevarev.c`.
struct NamesCase {
  std::string file;
  // `nullopt` means that no output was given and the input decides; an empty string counts as
  // given and yields an empty executable name.
  std::optional<std::string> output;
  std::string sourcePath;
  std::string executableName;
  std::string cFileName;
};

class DeriveFileNamesTest : public testing::TestWithParam<NamesCase> {};

TEST_P(DeriveFileNamesTest, DerivesSourceExecutableAndCFile) {
  const NamesCase& c = GetParam();
  const FileNames names = deriveFileNames(c.file, c.output);
  EXPECT_EQ(names.sourcePath, c.sourcePath);
  EXPECT_EQ(names.executableName, c.executableName);
  EXPECT_EQ(names.cFileName, c.cFileName);
}

// A dot in a directory is no extension, so `dir.v2/prog` stays whole, and in `//server.a` the dot
// belongs to the server name, so `.kog` is appended. A bare `.kog` is all extension and leaves an
// empty stem.
INSTANTIATE_TEST_SUITE_P(
    Table, DeriveFileNamesTest,
    testing::Values(NamesCase{"prog", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
                    NamesCase{"prog.kog", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
                    NamesCase{"prog.txt", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
                    NamesCase{"dir.v2/prog", std::nullopt, "dir.v2/prog.kog", "dir.v2/prog",
                              "dir.v2/prog.zevarev.c"},
                    NamesCase{"prog.kog", "out.exe", "prog.kog", "out", "out.zevarev.c"},
                    NamesCase{"prog.kog", "build/app", "prog.kog", "build/app",
                              "build/app.zevarev.c"},
                    NamesCase{"prog.kog", "a.b.c", "prog.kog", "a.b", "a.zevarev.c"},
                    NamesCase{"prog.kog", "-x", "prog.kog", "-x", "-x.zevarev.c"},
                    NamesCase{"prog.kog", "", "prog.kog", "", ".zevarev.c"},
                    // The executable name may be the source itself; the compilation
                    // refuses that, the naming does not.
                    NamesCase{"prog.kog", "prog.kog.bin", "prog.kog", "prog.kog", "prog.zevarev.c"},
                    NamesCase{"-p.kog", std::nullopt, "-p.kog", "-p", "-p.zevarev.c"},
                    NamesCase{"-", std::nullopt, "-.kog", "-", "-.zevarev.c"},
                    NamesCase{"", std::nullopt, ".kog", "", ".zevarev.c"},
                    NamesCase{".kog", std::nullopt, ".kog", "", ".zevarev.c"},
                    NamesCase{"a.", std::nullopt, "a.kog", "a", "a.zevarev.c"},
                    NamesCase{"C:\\work\\robot.kog", std::nullopt, "C:\\work\\robot.kog",
                              "C:\\work\\robot", "C:\\work\\robot.zevarev.c"},
                    NamesCase{"//server.a", std::nullopt, "//server.a.kog", "//server.a",
                              "//server.a.zevarev.c"}));

}  // namespace
}  // namespace dodar
