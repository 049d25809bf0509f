// The hints of every report, and the edits they offer, over the hint cases,
// the examples and a few thousand small mutations of them: every report has
// a hint, and an edit offered mends its report. The edited source, parsed
// and checked again, no longer has that report, and every report it has at
// or before the place was a report of the source already.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/diagnostic.h"
#include "base/source_pos.h"
#include "checker/checker.h"
#include "frontend/parser.h"
#include "hints/hints.h"

namespace dodar {
namespace {

const std::string kName = "edits.kog";

/// A report: the offset of its place, found by the compiler's own position
/// counting over the text, and its message lines.
using Report = std::pair<size_t, std::vector<std::string>>;

/// The offset of every position the compiler reaches, by line and column.
size_t offsetOfPosition(std::string_view text, int line, int column) {
  size_t offset = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  SourcePos pos(kName);
  while (offset < text.size() &&
         (pos.line() < line || (pos.line() == line && pos.column() < column))) {
    pos = updatePosChar(pos, static_cast<unsigned char>(text[offset]));
    ++offset;
  }
  return offset;
}

struct Checked {
  std::vector<ParseError> errors;
  std::optional<Program> program;
};

Checked check(const std::string& text) {
  Checked checked;
  std::variant<Program, ParseError> parsed = parseProgram(kName, text);
  if (ParseError* error = std::get_if<ParseError>(&parsed)) {
    checked.errors.push_back(std::move(*error));
  } else {
    checked.program.emplace(std::move(std::get<Program>(parsed)));
    checked.errors = checkProgram(kName, *checked.program);
  }
  return checked;
}

std::vector<Report> reportsOf(const std::string& text, const std::vector<ParseError>& errors) {
  std::vector<Report> reports;
  for (const ParseError& error : errors) {
    reports.emplace_back(offsetOfPosition(text, error.position().line(), error.position().column()),
                         messageLines(error));
  }
  return reports;
}

/// What is wrong with the hints of `text`, or nothing. Counts the edits
/// that it checked in `edits`.
std::optional<std::string> faultOfHints(const std::string& text, size_t& edits) {
  const Checked checked = check(text);
  const std::vector<Report> before = reportsOf(text, checked.errors);
  const HintSource source(text);
  for (size_t i = 0; i < checked.errors.size(); ++i) {
    const ParseError& error = checked.errors[i];
    const std::optional<Hint> hint =
        hintFor(HintContext{error, source, checked.program ? &*checked.program : nullptr});
    if (!hint) return "no hint for\n" + formatReport(error);
    if (!hint->replacement) continue;
    ++edits;
    const size_t at = offsetOfPosition(text, hint->line, hint->column);
    const size_t width = static_cast<size_t>(hint->width);
    const std::string& replacement = *hint->replacement;
    const std::string edited = text.substr(0, at) + replacement + text.substr(at + width);
    const std::string shown =
        formatReport(error) + formatHint(*hint, source) + "edited to:\n" + edited;
    const size_t place = before[i].first;
    for (const auto& [offset, lines] : reportsOf(edited, check(edited).errors)) {
      const size_t back = offset < at                         ? offset
                          : offset >= at + replacement.size() ? offset - replacement.size() + width
                                                              : at;
      if (back == place && lines == before[i].second)
        return "the edit leaves its report:\n" + shown;
      if (back <= std::max(place, at + width) &&
          std::find(before.begin(), before.end(), Report{back, lines}) == before.end()) {
        return "the edit makes a new report before its place:\n" + shown;
      }
    }
  }
  return std::nullopt;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The source of a golden case file.
std::string caseSource(const std::string& file) {
  const size_t start = file.find("== source\n");
  if (start == std::string::npos) return {};
  const size_t from = start + 10;
  const size_t end = file.find("\n== ", from);
  return file.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

/// The sources of the hint cases and the examples.
std::vector<std::string> seeds() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(DODAR_HINT_CASES)) {
    if (entry.path().extension() == ".case") {
      const std::string source = caseSource(readFile(entry.path()));
      if (!source.empty()) found.push_back(source);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(DODAR_EXAMPLES)) {
    if (entry.path().extension() == ".kog") found.push_back(readFile(entry.path()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

/// A small random edit, of the kind a beginner makes: a character or word
/// dropped, doubled or put in, or a habit of another language.
std::string mutated(const std::string& text, std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      ";",       "{",        "}",     "(",      ")",     "()",         "-",
      " ",       "\n",       "#",     "/",      "//",    "/*",         "--",
      ":",       "3",        "call ", "then ",  "else ", "return ",    "true",
      "false",   "state ",   "if ",   "while ", "end",   "call call ", "move_right",
      "pick_up", "go-right", "_",     "x",      "Main"};
  if (text.empty()) return pieces[random() % pieces.size()];
  std::string result = text;
  const int changes = 1 + static_cast<int>(random() % 2);
  for (int i = 0; i < changes && !result.empty(); ++i) {
    const size_t at = random() % result.size();
    switch (random() % 4) {
      case 0: result.erase(at, 1 + random() % 3); break;
      case 1: result.insert(at, pieces[random() % pieces.size()]); break;
      case 2: result.insert(at, result.substr(at, 1 + random() % 6)); break;
      default: result[at] = " ;{}()-_/#a1\n"[random() % 13]; break;
    }
  }
  return result;
}

TEST(HintEditsTest, EveryReportHasAHintAndEveryEditMendsItsReport) {
  const std::vector<std::string> sources = seeds();
  ASSERT_GT(sources.size(), 30u);
  std::mt19937 random(20270104);
  size_t edits = 0;
  size_t programs = 0;
  for (const std::string& source : sources) {
    ++programs;
    if (const auto fault = faultOfHints(source, edits)) FAIL() << *fault;
    for (int i = 0; i < 120; ++i) {
      const std::string text = mutated(source, random);
      ++programs;
      if (const auto fault = faultOfHints(text, edits)) FAIL() << *fault;
    }
  }
  // The mutations reach the rules that offer edits, many times over.
  EXPECT_GT(edits, 500u) << programs << " programs";
}

/// The edit a source's last report gets, or nothing.
std::optional<std::string> lastEdit(const std::string& text) {
  const Checked checked = check(text);
  const HintSource source(text);
  const std::optional<Hint> hint = hintFor(
      HintContext{checked.errors.back(), source, checked.program ? &*checked.program : nullptr});
  if (!hint) return "no hint";
  return hint->replacement;
}

TEST(HintEditsTest, AnEditIsOfferedOnlyWhereItMends) {
  struct Case {
    std::string source;
    std::optional<std::string> edit;
  };
  const std::vector<Case> cases = {
      // Mended: the `;` at the line's end, `()` removed, the words joined.
      {"state main {\n  call move_left\n  return true;\n}\n", ";"},
      {"state main { call move_left(); return true; }\n", ""},
      {"state main { call move right; return true; }\n", "_"},
      {"state main { call move_rihgt; return true; }\n", "move_right"},
      // The `;` at the line's end would leave `(3);` an error at the place.
      {"state main {\n  call move_left\n  (3); return true;\n}\n", std::nullopt},
      // `call` twice before a name no state has: removing one leaves an
      // undeclared name at the place.
      {"state main { call call jump; return true; }\n", std::nullopt},
      // Reports before the place that the source had already do not count.
      {"state walk { call move_right; }\nstate main { call move_rihgt; return true; }\n",
       "move_right"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastEdit(c.source), c.edit) << c.source;
  }
}

TEST(HintEditsTest, OnlyTheFirstEditsOfACheckAreOffered) {
  // Each of many misspelt calls could be mended; the edits past the first
  // ones checked are not offered.
  std::string text = "state main {\n";
  for (size_t i = 0; i < kCheckedEdits + 10; ++i) text += "  call move_rihgt;\n";
  text += "  return true;\n}\n";
  const Checked checked = check(text);
  ASSERT_EQ(checked.errors.size(), kCheckedEdits + 10);
  const HintSource source(text);
  size_t offered = 0;
  for (const ParseError& error : checked.errors) {
    const std::optional<Hint> hint = hintFor(HintContext{error, source, &*checked.program});
    ASSERT_TRUE(hint);
    offered += hint->replacement.has_value();
  }
  EXPECT_EQ(offered, kCheckedEdits);
}

}  // namespace
}  // namespace dodar
