// The rules over path text: extensions and the folder above a file.
#include "platform/paths.h"

#include <gtest/gtest.h>

namespace dodar {
namespace {

// One path and the two parts it is cut into. In each row of the table, withoutExtension followed
// by extension gives path back, so the dot belongs to the extension and nothing is lost.
struct ExtensionCase {
  std::string path;
  std::string extension;
  std::string withoutExtension;
};

class ExtensionTest : public testing::TestWithParam<ExtensionCase> {};

// Only a dot after the last separator counts, and both slashes separate: "a/b.c\d" has no
// extension because its last part is "d". A leading dot counts as well, so ".kog" is all extension
// and leaves an empty name.
TEST_P(ExtensionTest, SplitsTheLastDotOfTheFileNamePart) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(takeExtension(c.path), c.extension);
  EXPECT_EQ(dropExtension(c.path), c.withoutExtension);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionTest,
    testing::Values(ExtensionCase{"prog.kog", ".kog", "prog"}, ExtensionCase{"prog", "", "prog"},
                    ExtensionCase{"a.b.c", ".c", "a.b"}, ExtensionCase{"a.", ".", "a"},
                    ExtensionCase{".kog", ".kog", ""}, ExtensionCase{"", "", ""},
                    ExtensionCase{"dir.v2/prog", "", "dir.v2/prog"},
                    ExtensionCase{"dir.v2\\prog", "", "dir.v2\\prog"},
                    ExtensionCase{"dir.v2/prog.x", ".x", "dir.v2/prog"},
                    ExtensionCase{"a\\b.c/d", "", "a\\b.c/d"},
                    ExtensionCase{"a/b.c\\d", "", "a/b.c\\d"},
                    ExtensionCase{"dir/.kog", ".kog", "dir/"}, ExtensionCase{"dir/", "", "dir/"},
                    ExtensionCase{"C:prog.kog", ".kog", "C:prog"},
                    ExtensionCase{"C:\\work\\robot.kog", ".kog", "C:\\work\\robot"},
                    ExtensionCase{"C:", "", "C:"},
                    // A share prefix never holds the file-name part.
                    ExtensionCase{"\\\\server.example", "", "\\\\server.example"},
                    ExtensionCase{"//server.example", "", "//server.example"},
                    ExtensionCase{"\\\\server\\share.x", ".x", "\\\\server\\share"},
                    ExtensionCase{"//server.a/prog.kog", ".kog", "//server.a/prog"},
                    ExtensionCase{"//server.a/prog", "", "//server.a/prog"}));

// A dot is put in only when a non-empty extension lacks one. The end of the path plays no part in
// that, so "a." with "kog" gives "a..kog".
TEST(AddExtensionTest, AppendsWithOrWithoutADot) {
  EXPECT_EQ(addExtension("prog", "kog"), "prog.kog");
  EXPECT_EQ(addExtension("prog", ".kog"), "prog.kog");
  EXPECT_EQ(addExtension("prog", ""), "prog");
  EXPECT_EQ(addExtension("", "kog"), ".kog");
  EXPECT_EQ(addExtension("a.", "kog"), "a..kog");
}

// Drops the program's name and then the folder holding it: "/usr/bin/dodar" becomes "/usr/bin/"
// and then "/usr/". A non-empty result keeps its final separator, so a relative name can be
// appended directly. The "." in "./dodar" names no folder that could be dropped, so "../" is added
// instead.
TEST(FolderAboveTest, IsWhereFilesInstalledBesideAProgramStart) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"/usr/bin/dodar", "/usr/"},
      {"build/dodar", ""},
      {"./dodar", "./../"},
      {"../bin/dodar", "../"},
      {"dodar", ""},
      {"C:\\tools\\bin\\dodar.exe", "C:\\tools\\"},
      {"/a prefix#1/bin/dodar", "/a prefix#1/"},
  };
  for (const auto& [path, above] : rows) EXPECT_EQ(folderAbove(path), above) << path;
}

}  // namespace
}  // namespace dodar
