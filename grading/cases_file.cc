// A cases file's tables (its error kinds, visibilities and points), the
// check of a whole text, and the text of a case as the reader reads it back.
#include "grading/cases_file.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace dodar {

namespace {

// An empty cell is shown as "-" in the final strip and the grippers. The world line of caseText
// does not use this and writes 0.
std::string cellText(int cell) { return cell == 0 ? "-" : std::to_string(cell); }

}  // namespace

std::string_view visibilityName(Visibility visibility) {
  switch (visibility) {
    case Visibility::kVisible: return "visible";
    case Visibility::kHidden: return "hidden";
    case Visibility::kAfterDueDate: return "after_due_date";
    case Visibility::kAfterPublished: return "after_published";
  }
  // Reached only by a value that is none of the enumerators.
  return "visible";
}

// Drops zeros that say nothing: 300 gives "3", 250 gives "2.5" and 205 gives "2.05". The digits
// rely on `rest` lying between 0 and 99, so the amount must not be negative.
std::string pointsText(Points hundredths) {
  std::string text = std::to_string(hundredths / 100);
  const Points rest = hundredths % 100;
  if (rest != 0) {
    text += '.';
    text += static_cast<char>('0' + rest / 10);
    if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
  }
  return text;
}

// Built at the first call and unchanged from then on, so the pointers that errorKindOfText hands
// out stay valid.
const std::vector<ErrorKind>& errorKinds() {
  static const std::vector<ErrorKind> kinds = {
      {"signal-range", "Robot has moved out of signal range."},
      {"left-gripper-full", "The left gripper already holds something."},
      {"right-gripper-full", "The right gripper already holds something."},
      {"ground-full", "The ground already contains rocks."},
      {"no-result-for-then", "There is no call result for then/else statement"},
      {"no-result-to-remember", "There is no call result to remember."},
      {"nothing-remembered", "There is no remembered value"},
      {"recursion", "Recursion is not possible"},
      {"endless-loop", "Robot is caught in an endless loop."},
  };
  return kinds;
}

// The text must match in full, its final full stop included where the table has one; anything else
// gives null.
const ErrorKind* errorKindOfText(std::string_view text) {
  for (const ErrorKind& kind : errorKinds()) {
    if (kind.text == text) return &kind;
  }
  return nullptr;
}

// std::from_chars takes a minus but no plus, so one leading plus is removed first, and a second
// sign after it ("+-5", "++5") is refused. The whole text must be the number: "", "-", "12a" and
// values that do not fit an int give nothing.
std::optional<int> parseInt(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  if (text.front() == '-' && (text.size() == 1 || text[1] < '0' || text[1] > '9')) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::variant<std::vector<TestCase>, CasesFileError> parseCases(std::string_view text) {
  CasesReader reader(text);
  std::vector<TestCase> cases;
  while (std::optional<TestCase> testCase = reader.next()) cases.push_back(std::move(*testCase));
  // The loop ends in the same way at the end of the text and at an error, so only this test tells
  // them apart. The cases read before an error are dropped.
  if (reader.failure()) return *reader.failure();
  return cases;
}

std::variant<CasesFile, CasesFileError> CasesFile::check(std::string text) {
  CasesFile file;
  // The reader works on this shared string, not on the parameter, which has been moved from.
  // Copies of the CasesFile share the one text.
  file.text_ = std::make_shared<const std::string>(std::move(text));
  CasesReader reader(*file.text_);
  while (std::optional<TestCase> testCase = reader.next()) {
    ++file.size_;
    file.maxPoints_ += testCase->points;
    // Names that are numbers, which a report must not use for a case's number.
    const std::string& name = testCase->name;
    // Nine digits at most keep the value within 32 bits. A leading zero rules a name out, because
    // "07" is not how the number 7 is written.
    if (name.size() <= 9 && name.front() != '0' &&
        name.find_first_not_of("0123456789") == std::string::npos) {
      file.numberNames_.push_back(static_cast<uint32_t>(std::stoul(name)));
    }
  }
  if (reader.failure()) return *reader.failure();
  file.proof_ = reader.proof();
  file.version_ = reader.version();
  file.title_ = reader.title();
  // namesNumber searches this list by halving, which needs it sorted.
  std::sort(file.numberNames_.begin(), file.numberNames_.end());
  return file;
}

bool CasesFile::namesNumber(size_t number) const {
  // The bound comes before the cast, which would otherwise wrap: 4294967297 would turn into 1 and
  // could match a case named "1".
  return number <= 999'999'999 && std::binary_search(numberNames_.begin(), numberNames_.end(),
                                                     static_cast<uint32_t>(number));
}

// A strip that starts at cell -1 and holds 2 and an empty cell gives "final from -1: 2 -".
std::string finalText(const TestCase& testCase) {
  std::string text =
      testCase.finalFrom == 0 ? "final:" : "final from " + std::to_string(testCase.finalFrom) + ":";
  for (const int cell : testCase.final) (text += ' ') += cellText(cell);
  return text;
}

std::string caseText(const TestCase& testCase, bool onlyFinal) {
  // The world line has the number of cells before the cells themselves, so a world of 1 and 0
  // reads "world: 2 1 0".
  std::string text = "case: " + testCase.name + "\nworld: " + std::to_string(testCase.world.size());
  for (const int cell : testCase.world) (text += ' ') += std::to_string(cell);
  text += "\n";
  // A case that expects an error ends here, without a final strip, robot or grippers.
  if (testCase.error) return text + "error: " + *testCase.error + "\n";
  text += finalText(testCase) + "\n";
  // With `onlyFinal` the robot and gripper lines are still written, but each behind "# ", so the
  // values can be seen without being part of what the case expects.
  const std::string comment = onlyFinal ? "# " : "";
  if (testCase.robot) text += comment + "robot: " + std::to_string(*testCase.robot) + "\n";
  if (testCase.left) text += comment + "left: " + cellText(*testCase.left) + "\n";
  if (testCase.right) text += comment + "right: " + cellText(*testCase.right) + "\n";
  return text;
}

}  // namespace dodar
