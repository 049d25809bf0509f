// Extension rules and the three derived file names.
#include "driver/file_names.h"

#include <gtest/gtest.h>

namespace dodar {
namespace {

struct ExtensionCase {
  std::string path;
  std::string extension;
  std::string withoutExtension;
};

class ExtensionTest : public testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, SplitsTheLastDotOfTheFileNamePart) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(takeExtension(c.path), c.extension);
  EXPECT_EQ(dropExtension(c.path), c.withoutExtension);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionTest,
    testing::Values(ExtensionCase{"prog.kog", ".kog", "prog"},
                    ExtensionCase{"prog", "", "prog"},
                    ExtensionCase{"a.b.c", ".c", "a.b"},
                    ExtensionCase{"a.", ".", "a"},
                    ExtensionCase{".kog", ".kog", ""},
                    ExtensionCase{"", "", ""},
                    ExtensionCase{"dir.v2/prog", "", "dir.v2/prog"},
                    ExtensionCase{"dir.v2\\prog", "", "dir.v2\\prog"},
                    ExtensionCase{"dir.v2/prog.x", ".x", "dir.v2/prog"},
                    ExtensionCase{"a\\b.c/d", "", "a\\b.c/d"},
                    ExtensionCase{"a/b.c\\d", "", "a/b.c\\d"},
                    ExtensionCase{"dir/.kog", ".kog", "dir/"},
                    ExtensionCase{"dir/", "", "dir/"},
                    ExtensionCase{"C:prog.kog", ".kog", "C:prog"},
                    ExtensionCase{"C:\\work\\robot.kog", ".kog", "C:\\work\\robot"},
                    ExtensionCase{"C:", "", "C:"},
                    // A share prefix never holds the file-name part.
                    ExtensionCase{"\\\\server.example", "", "\\\\server.example"},
                    ExtensionCase{"//server.example", "", "//server.example"},
                    ExtensionCase{"\\\\server\\share.x", ".x", "\\\\server\\share"},
                    ExtensionCase{"//server.a/prog.kog", ".kog", "//server.a/prog"},
                    ExtensionCase{"//server.a/prog", "", "//server.a/prog"}));

TEST(AddExtensionTest, AppendsWithOrWithoutADot) {
  EXPECT_EQ(addExtension("prog", "kog"), "prog.kog");
  EXPECT_EQ(addExtension("prog", ".kog"), "prog.kog");
  EXPECT_EQ(addExtension("prog", ""), "prog");
  EXPECT_EQ(addExtension("", "kog"), ".kog");
  EXPECT_EQ(addExtension("a.", "kog"), "a..kog");
}

TEST(FolderAboveTest, IsWhereFilesInstalledBesideAProgramStart) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"/usr/bin/dodar", "/usr/"},        {"build/dodar", ""},
      {"./dodar", "./../"},               {"../bin/dodar", "../"},
      {"dodar", ""},                      {"C:\\tools\\bin\\dodar.exe", "C:\\tools\\"},
      {"/a prefix#1/bin/dodar", "/a prefix#1/"},
  };
  for (const auto& [path, above] : rows) EXPECT_EQ(folderAbove(path), above) << path;
}

struct NamesCase {
  std::string file;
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

INSTANTIATE_TEST_SUITE_P(
    Table, DeriveFileNamesTest,
    testing::Values(
        NamesCase{"prog", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
        NamesCase{"prog.kog", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
        NamesCase{"prog.txt", std::nullopt, "prog.kog", "prog", "prog.zevarev.c"},
        NamesCase{"dir.v2/prog", std::nullopt, "dir.v2/prog.kog", "dir.v2/prog",
                  "dir.v2/prog.zevarev.c"},
        NamesCase{"prog.kog", "out.exe", "prog.kog", "out", "out.zevarev.c"},
        NamesCase{"prog.kog", "build/app", "prog.kog", "build/app", "build/app.zevarev.c"},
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
        NamesCase{"C:\\work\\robot.kog", std::nullopt, "C:\\work\\robot.kog", "C:\\work\\robot",
                  "C:\\work\\robot.zevarev.c"},
        NamesCase{"//server.a", std::nullopt, "//server.a.kog", "//server.a",
                  "//server.a.zevarev.c"}));

}  // namespace
}  // namespace dodar
