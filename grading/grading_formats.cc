// What a student reads in an autograder is all they have: each failed case
// says what should have happened, what did, the world it ran on and how to
// run it again, whole, never cut short. Hidden cases say nothing that
// Gradescope would show (it hides them itself); PrairieLearn has no hiding,
// so there a hidden case shows only its name and points.
#include "grading/grading_formats.h"

#include <string>

#include "grading/shown_text.h"
#include "platform/paths.h"

namespace dodar {

namespace {

/// A case's final strip in words: "from cell 0: - 3 4".
std::string stripText(const TestCase& testCase) {
  std::string line = finalText(testCase);
  const size_t colon = line.find(':');
  std::string cells = colon == std::string::npos ? line : line.substr(colon + 1);
  if (cells.empty()) cells = " none, no rock is left";
  return "from cell " + std::to_string(testCase.finalFrom) + ":" + cells;
}

/// What the student is told of a case that did not pass.
std::string caseOutput(const TestCase& testCase, const CaseResult& result,
                       const std::string& file) {
  std::string text = result.detail + "\n\nThe world (the simulator's input for one world):\n1\n" +
                     worldText(testCase.world) + "\n";
  if (testCase.error) {
    text += "It should stop with the error " + *testCase.error + ".\n";
  } else {
    text += "It should end with these cells (- is an empty cell), " + stripText(testCase) + "\n";
    if (testCase.robot) text += "with the robot on cell " + std::to_string(*testCase.robot) + "\n";
  }
  if (result.end && result.end->error.empty()) {
    TestCase ended = caseOfRun("", {}, *result.end);
    if (ended.final.empty()) ended.final = {0};
    text += "Your program ended with these, " + stripText(ended) + "\n";
  }
  // The student's own name of the file, not the grader's folder.
  const std::string name(fileNamePart(file));
  if (printable(name) == name) {
    text +=
        "\nTo run it again: paste the two lines of the world into the playground's worlds "
        "box, or run\n  printf '1\\n" +
        worldText(testCase.world) + "\\n' | dodar --run " + shellWord(name) + "\n";
  }
  return text;
}

bool hiddenFromStudents(Visibility visibility) { return visibility != Visibility::kVisible; }

/// `earned` out of `most` as a number from 0 to 1.
std::string fraction(Points earned, Points most) {
  if (most <= 0) return earned >= 0 ? "1" : "0";
  // Ten thousandths, rounded down, so that a score below full is never 1.
  const Points scaled = earned * 10000 / most;
  if (scaled >= 10000) return "1";
  std::string digits = std::to_string(scaled);
  digits.insert(0, 4 - digits.size(), '0');
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits.empty() ? "0" : "0." + digits;
}

/// The cases of the file, the next each time.
class EachCase {
 public:
  explicit EachCase(const CasesFile& cases) : reader_(cases.read()) {}
  TestCase next() { return reader_.next().value_or(TestCase{}); }

 private:
  CasesReader reader_;
};

}  // namespace

void writeGradescope(const CheckedCases& checked, const ProgramResults& programs,
                     std::ostream& out) {
  // One submission: the first program (the command line gives one).
  const std::string& file = programs.file(0);
  const std::optional<std::string>& errors = programs.compileErrors(0);
  const Points earned = programs.points(0);
  std::string summary = (checked.cases.title() ? *checked.cases.title() + ": " : std::string()) +
                        pointsText(earned) + " of " + pointsText(checked.cases.maxPoints()) +
                        " points";
  if (errors) summary += "\n\nThe program does not compile:\n\n" + *errors;
  out << "{\n  \"score\": " << pointsText(earned) << ",\n  \"output\": " << jsonString(summary)
      << ",\n  \"output_format\": \"text\",\n  \"test_output_format\": \"text\",\n  \"tests\": [";
  EachCase each(checked.cases);
  size_t number = 0;
  programs.forEachCase(0, [&](const CaseResult& result) {
    const TestCase testCase = each.next();
    ++number;
    const bool passed = result.verdict == Verdict::kPassed;
    const std::string output = passed ? "passed"
                               : result.verdict == Verdict::kCompile
                                   ? "The program does not compile: its problems are shown above."
                                   : caseOutput(testCase, result, file);
    out << (number == 1 ? "\n" : ",\n") << "    {\"name\": " << jsonString(testCase.name)
        << ", \"number\": \"" << number
        << "\", \"score\": " << pointsText(passed ? testCase.points : 0)
        << ", \"max_score\": " << pointsText(testCase.points) << ", \"status\": \""
        << (passed ? "passed" : "failed") << "\", \"visibility\": \""
        << visibilityName(testCase.visibility) << "\", \"output\": " << jsonString(output) << "}";
  });
  if (checked.proof) {
    const std::optional<Proof>& proof = programs.proof(0);
    const bool proved = proof && proof->verdict == Verdict::kProved;
    const std::string output =
        !proof ? "The program does not compile: its problems are shown above."
               : proofDetail(checked, *proof) + "\n" +
                     proofLines(checked, *proof, std::string(fileNamePart(file)), "");
    out << (number == 0 ? "\n" : ",\n")
        << "    {\"name\": " << jsonString(proofName(*checked.proof)) << ", \"number\": \""
        << number + 1 << "\", \"score\": 0, \"max_score\": 0, \"status\": \""
        << (proved ? "passed" : "failed")
        << "\", \"visibility\": \"visible\", \"output\": " << jsonString(output) << "}";
    ++number;
  }
  out << (number == 0 ? "]" : "\n  ]") << "\n}\n";
}

void writePrairieLearn(const CheckedCases& checked, const ProgramResults& programs,
                       std::ostream& out) {
  const std::string& file = programs.file(0);
  if (const std::optional<std::string>& errors = programs.compileErrors(0)) {
    // Not gradable: the student fixes the program and loses no attempt.
    out << "{\n  \"succeeded\": true,\n  \"gradable\": false,\n  \"score\": 0,\n  \"message\": "
        << jsonString("The program does not compile, so it was not graded.")
        << ",\n  \"output\": " << jsonString(*errors) << ",\n  \"tests\": []\n}\n";
    return;
  }
  const Points earned = programs.points(0);
  out << "{\n  \"succeeded\": true,\n  \"gradable\": true,\n  \"score\": "
      << fraction(earned, checked.cases.maxPoints()) << ",\n  \"message\": "
      << jsonString(pointsText(earned) + " of " + pointsText(checked.cases.maxPoints()) + " points")
      << ",\n  \"tests\": [";
  EachCase each(checked.cases);
  size_t number = 0;
  programs.forEachCase(0, [&](const CaseResult& result) {
    const TestCase testCase = each.next();
    const bool passed = result.verdict == Verdict::kPassed;
    const bool hidden = hiddenFromStudents(testCase.visibility);
    const std::string message = passed   ? "passed"
                                : hidden ? "failed (a hidden case)"
                                         : result.detail;
    const std::string output = passed || hidden ? "" : caseOutput(testCase, result, file);
    out << (number++ == 0 ? "\n" : ",\n") << "    {\"name\": " << jsonString(testCase.name)
        << ", \"points\": " << pointsText(passed ? testCase.points : 0)
        << ", \"max_points\": " << pointsText(testCase.points)
        << ", \"message\": " << jsonString(message) << ", \"output\": " << jsonString(output)
        << "}";
  });
  if (checked.proof) {
    const std::optional<Proof>& proof = programs.proof(0);
    const std::string output =
        proof ? proofLines(checked, *proof, std::string(fileNamePart(file)), "") : "";
    out << (number++ == 0 ? "\n" : ",\n")
        << "    {\"name\": " << jsonString(proofName(*checked.proof))
        << ", \"points\": 0, \"max_points\": 0, \"message\": "
        << jsonString(proof ? std::string(verdictName(proof->verdict)) + ": " +
                                  proofDetail(checked, *proof)
                            : "does not compile")
        << ", \"output\": " << jsonString(output) << "}";
  }
  out << (number == 0 ? "]" : "\n  ]") << "\n}\n";
}

}  // namespace dodar
