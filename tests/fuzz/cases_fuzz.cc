// Fuzz target for the cases-file reader (grading/cases_file.h): any bytes are
// either a set of cases or one mistake, which `dodar --test` shows as
// "CASES:LINE: message", never a crash, a hang or undefined behaviour.
// Beside the sanitizers, it aborts when:
//
// - a mistake's line is no line of the text (lines counted from 1 at the
//   line feeds, after a byte order mark; an empty text has line 1), or its
//   message is empty, longer than a line of a report, or holds a byte a
//   terminal would act on;
// - a case breaks what the reader promises: a name that is not empty, has
//   no control character and no blank at either end, and is no other
//   case's; the line of its "case:"; a world of 1 to kLargestWorld cells;
//   either an error kind of errorKinds() alone or a final strip;
// - the cases written back with caseText are not read as the same cases.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "grading/cases_file.h"

namespace dodar {
namespace {

// The longest message a mistake may have: the list of error kinds and a
// word of the text quoted, at most 40 bytes of it.
constexpr size_t kLongestMessage = 400;

[[noreturn]] void violated(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "cases file invariant violated: %.*s\n%.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) violated(what, detail);
}

// How many lines the reader goes through: one per line feed, and one more
// for text after the last.
int lineCount(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lines = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++lines;
    const size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

bool sameCase(const TestCase& a, const TestCase& b) {
  return a.name == b.name && a.world == b.world && a.error == b.error &&
         a.finalFrom == b.finalFrom && a.final == b.final && a.robot == b.robot &&
         a.left == b.left && a.right == b.right;
}

void requireMistakeShown(const CasesFileError& error, std::string_view text) {
  const std::string shown = "cases.txt:" + std::to_string(error.line) + ": " + error.message;
  require(error.line >= 1 && error.line <= std::max(1, lineCount(text)),
          "a mistake on no line of the text", shown);
  require(!error.message.empty(), "a mistake without a message", shown);
  require(error.message.size() <= kLongestMessage, "a mistake's message grows with the text",
          shown);
  for (const char c : error.message) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte >= 32 && byte != 127, "a mistake's message holds a control byte", shown);
  }
}

void requireCasesKept(const std::vector<TestCase>& cases, std::string_view text) {
  require(!cases.empty(), "a cases file read without a case");
  std::set<std::string> names;
  int previousLine = 0;
  for (const TestCase& testCase : cases) {
    const std::string& name = testCase.name;
    require(!name.empty(), "a case without a name");
    require(names.insert(name).second, "two cases with one name", name);
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      require(byte >= 32 && byte != 127, "a case name with a control character", name);
    }
    require(name.front() != ' ' && name.back() != ' ', "a case name with a blank at an end", name);
    require(testCase.line > previousLine && testCase.line <= lineCount(text),
            "a case on no line of its own", name);
    previousLine = testCase.line;
    require(!testCase.world.empty() && testCase.world.size() <= static_cast<size_t>(kLargestWorld),
            "a world of no cells or too many", name);
    if (testCase.error) {
      bool known = false;
      for (const ErrorKind& kind : errorKinds()) known = known || kind.name == *testCase.error;
      require(known, "an unknown error kind kept", *testCase.error);
      require(testCase.final.empty() && testCase.finalFrom == 0 && !testCase.robot &&
                  !testCase.left && !testCase.right,
              "a case that expects an error and a final world", name);
    }
  }

  // Written back, every case reads as itself.
  std::string written;
  for (const TestCase& testCase : cases) written += caseText(testCase, false);
  auto again = parseCases(written);
  if (const CasesFileError* error = std::get_if<CasesFileError>(&again)) {
    violated("cases written back are not read",
             std::to_string(error->line) + ": " + error->message + "\n" + written);
  }
  const std::vector<TestCase>& reread = std::get<std::vector<TestCase>>(again);
  require(reread.size() == cases.size(), "cases written back read as another number", written);
  for (size_t i = 0; i < cases.size(); ++i) {
    require(sameCase(reread[i], cases[i]), "a case written back reads as another", written);
  }

  // Kept as a checked file and read again case by case, as a check and its
  // report read it, the cases are the same.
  auto checked = CasesFile::check(std::string(text));
  require(std::holds_alternative<CasesFile>(checked), "a file read whole is refused when kept");
  const CasesFile& file = std::get<CasesFile>(checked);
  require(file.size() == cases.size(), "a kept file counts another number of cases");
  for (int pass = 0; pass < 2; ++pass) {
    CasesReader each = file.read();
    for (const TestCase& testCase : cases) {
      const std::optional<TestCase> next = each.next();
      require(next && sameCase(*next, testCase), "a kept file reads a case as another", text);
    }
    require(!each.next() && !each.failure(), "a kept file reads more than its cases");
  }
}

}  // namespace
}  // namespace dodar

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = dodar::parseCases(text);
  if (const dodar::CasesFileError* error = std::get_if<dodar::CasesFileError>(&read)) {
    dodar::requireMistakeShown(*error, text);
    auto checked = dodar::CasesFile::check(std::string(text));
    const dodar::CasesFileError* same = std::get_if<dodar::CasesFileError>(&checked);
    dodar::require(same != nullptr && same->line == error->line && same->message == error->message,
                   "a kept file finds another mistake");
  } else {
    dodar::requireCasesKept(std::get<std::vector<dodar::TestCase>>(read), text);
  }
  return 0;
}
