// The three forms of the report. Case names hold no control characters (the
// cases file refuses them), but file names may hold anything, and so may
// the compile reports that quote them: the text form shows them with '?'
// for control characters, JSON and XML escape them, so that no form ever
// hands a terminal a byte that it would act on. A replay command is shown
// only where it is exactly the command that copying it runs.
#include "grading/case_report.h"

#include "grading/grading_formats.h"
#include "grading/replay_commands.h"
#include "grading/shown_text.h"

#include <algorithm>
#include <cstdint>

namespace dodar {

namespace {

// Works from the verdict list alone, so no result has to be read again. The count is never above
// the list's size, which lets callers subtract it from that size for the number of failures.
size_t passedCount(const std::vector<Verdict>& verdicts) {
  return static_cast<size_t>(std::count(verdicts.begin(), verdicts.end(), Verdict::kPassed));
}

}  // namespace

namespace {

/// The cases of the file, the next each time; the report reads them along
/// with a program's results.
class NextCase {
 public:
  // Each program's pass makes its own object, so that it gets a reader of its own instead of going
  // on where the previous program's stopped.
  explicit NextCase(const CasesFile& cases) : reader_(cases.read()) {}
  // The reference is to `current_`, which the next call overwrites, so it must not be kept beyond
  // the handling of one result. When the reader has nothing more to give, a default case stands
  // in.
  const TestCase& operator()() {
    current_ = reader_.next().value_or(TestCase{});
    return current_;
  }

 private:
  CasesReader reader_;
  TestCase current_;
};

}  // namespace

std::string proofName(const ProofSettings& settings) {
  return "every world of 1 to " + cellsText(static_cast<size_t>(settings.cells));
}

// For a proved program `checked.proof` must be set, since the number of classes is worked out from
// its cells. Any other verdict returns the proof's own text before that is touched.
std::string proofDetail(const CheckedCases& checked, const Proof& proof) {
  if (proof.verdict != Verdict::kProved) return proof.what;
  const uint64_t classes = worldClassCount(checked.proof->cells);
  // The explicit std::string is needed: both choices are literals, and `+` cannot join two of
  // those.
  return std::string(checked.model ? "equal to the model" : "ends without a run-time error") +
         " (" + std::to_string(classes) + (classes == 1 ? " class" : " classes") +
         ", any rock numbers)";
}

// Empty for a proved program and for a failed proof that has no world to show. Otherwise every
// line, the last one too, ends with a newline, which writeText relies on and writeJunit takes off
// again.
std::string proofLines(const CheckedCases& checked, const Proof& proof, const std::string& program,
                       std::string_view indent) {
  if (proof.verdict == Verdict::kProved || proof.world.empty()) return {};
  std::string lines = std::string(indent) + "world:   " + worldText(proof.world) + "\n";
  // Only a proof that recorded how the model ended has this line; without it the program's end
  // follows the world directly.
  if (proof.modelEnd) lines += std::string(indent) + "model:   " + *proof.modelEnd + "\n";
  lines += std::string(indent) + "program: " + proof.programEnd + "\n";
  const std::optional<std::string> command =
      worldTraceCommand(program, proof.world, checked.maxCalls, checked.dodar);
  return lines + std::string(indent) + "trace:   " +
         command.value_or("none shown: a file name holds control characters; rename it to replay") +
         "\n";
}

namespace {

/// A verdict in the text form's column, eight wide.
std::string verdictColumn(Verdict verdict) {
  std::string column(verdictName(verdict));
  // The column is at least one longer than the name, so a space always parts it from what follows:
  // "passed" is padded from 6 to 8, while "disproved", with 9 letters, gets 10.
  column.resize(std::max<size_t>(column.size() + 1, 8), ' ');
  return column;
}

// Writes a block per program (its count, its cases, its proof), then the playground hint when some
// case showed a command, and last the summary table when there are at least two programs.
void writeText(const CheckedCases& checked, const ProgramResults& programs, std::ostream& out) {
  bool anyTrace = false;
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::string& file = programs.file(p);
    // The reports take the place of the case rows and the proof. The program is skipped only here;
    // it still has its row in the summary.
    if (const std::optional<std::string>& errors = programs.compileErrors(p)) {
      out << printable(file) << ": does not compile\n" << printableLines(*errors);
      continue;
    }
    const std::vector<Verdict>& verdicts = programs.verdicts(p);
    out << printable(file) << ": " << passedCount(verdicts) << " of " << verdicts.size()
        << (verdicts.size() == 1 ? " case" : " cases") << " passed";
    // The points stand in this line from version 2 of the cases file on; the summary below has
    // them for any version.
    if (checked.cases.version() >= 2) {
      out << ", " << pointsText(programs.points(p)) << " of "
          << pointsText(checked.cases.maxPoints()) << " points";
    }
    out << '\n';
    NextCase nextCase(checked.cases);
    size_t i = 0;
    programs.forEachCase(p, [&](const CaseResult& one) {
      // The case and the index are both taken before the early return for a passed case. Were
      // either taken after it, every result behind a passed one would be shown with the wrong case
      // or command.
      const TestCase& testCase = nextCase();
      const size_t index = i++;
      out << "  " << verdictColumn(one.verdict) << testCase.name;
      if (one.verdict == Verdict::kPassed) {
        out << '\n';
        return;
      }
      const std::optional<std::string> command = watchCommand(checked, index, testCase.name, file);
      // Once set by any program's case the flag stays set, so the hint is written once, after all
      // the programs.
      anyTrace = anyTrace || command.has_value();
      out << ": " << one.detail << "\n"
          << "          trace: "
          << (command ? *command
                      : "none shown: a file name holds control characters; rename it to replay")
          << '\n';
    });
    if (const std::optional<Proof>& proof = programs.proof(p)) {
      out << "  " << verdictColumn(proof->verdict) << proofName(*checked.proof) << ": "
          << proofDetail(checked, *proof) << '\n'
          << proofLines(checked, *proof, file, "          ");
    }
  }
  if (anyTrace) {
    out << "\nOpen the program and the file its trace command writes in the playground page ("
        << printable(checked.playground) << ") to watch the run step by step.\n";
  }
  // The summary compares programs, so a single one ends the report here.
  if (programs.size() < 2) return;
  // Scores as plain numbers, each in a column of its own: a spreadsheet
  // would take "2/4" for a date.
  out << "\nSummary (tab-separated, for a grade sheet)\nprogram\tpoints (of "
      << pointsText(checked.cases.maxPoints()) << ")\tcases passed (of " << checked.cases.size()
      << ")";
  // The names come in file order, the order in which each program's verdicts are written below, so
  // that a column's heading and its entries belong to the same case.
  CasesReader names = checked.cases.read();
  while (const std::optional<TestCase> testCase = names.next()) out << '\t' << testCase->name;
  if (checked.proof) out << '\t' << proofName(*checked.proof);
  out << '\n';
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::vector<Verdict>& verdicts = programs.verdicts(p);
    out << printable(programs.file(p)) << '\t' << pointsText(programs.points(p)) << '\t'
        << passedCount(verdicts);
    for (const Verdict verdict : verdicts) out << '\t' << verdictName(verdict);
    if (checked.proof) {
      const std::optional<Proof>& proof = programs.proof(p);
      // A proof that was asked for but is absent means that the program did not compile. Writing a
      // verdict all the same keeps the row as wide as the heading.
      out << '\t' << verdictName(proof ? proof->verdict : Verdict::kCompile);
    }
    out << '\n';
  }
}

// The numbers 1, 0 and 3 give "[1, 0, 3]", and an empty list gives "[]".
std::string jsonNumbers(const std::vector<int>& numbers) {
  std::string text = "[";
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(numbers[i]);
  }
  return text + "]";
}

/// A program's proof as JSON, on the lines after `"proof": `.
std::string jsonProof(const CheckedCases& checked, const std::optional<Proof>& proof,
                      const std::string& program) {
  const auto orNull = [](const std::optional<std::string>& text) {
    return text ? jsonString(*text) : std::string("null");
  };
  // The object grows in stages, and each return closes what is open at that point: a program
  // without a proof stops after the verdict, a proved one goes on to its call counts and idle
  // lines, and a failed one adds its world, ends and trace only when it has a world.
  // `checked.proof` must be set.
  std::string json = "{\"cells\": " + std::to_string(checked.proof->cells) +
                     ", \"model\": " + orNull(checked.model) + ", \"verdict\": \"" +
                     std::string(verdictName(proof ? proof->verdict : Verdict::kCompile)) + "\"";
  if (!proof) return json + "}";
  json += ", \"classes\": " + std::to_string(worldClassCount(checked.proof->cells)) +
          ", \"detail\": " + jsonString(proofDetail(checked, *proof));
  if (proof->verdict == Verdict::kProved) {
    json += ", \"most_calls\": [";
    for (size_t size = 0; size < proof->busiest.size(); ++size) {
      // Entry 0 of `busiest` is for worlds of one cell, hence the 1 added to the index.
      json += std::string(size == 0 ? "" : ", ") + "{\"cells\": " + std::to_string(size + 1) +
              ", \"calls\": " + std::to_string(proof->busiest[size].calls) +
              ", \"world\": " + jsonNumbers(proof->busiest[size].world) + "}";
    }
    return json + "], \"never_run_lines\": " + jsonNumbers(proof->idleLines) + "}";
  }
  if (proof->world.empty()) return json + "}";
  return json + ", \"world\": " + jsonNumbers(proof->world) +
         ", \"model_end\": " + orNull(proof->modelEnd) +
         ", \"program_end\": " + jsonString(proof->programEnd) + ", \"trace\": " +
         orNull(worldTraceCommand(program, proof->world, checked.maxCalls, checked.dodar)) + "}";
}

// An absent proof counts as good here, whether none was asked for or the program did not compile.
// A caller that must fail the second kind has to test for the proof itself, as writeJunit does.
bool provedOrNone(const ProgramResults& programs, size_t p) {
  return !programs.proof(p) || programs.proof(p)->verdict == Verdict::kProved;
}

void writeJson(const CheckedCases& checked, const ProgramResults& programs, std::ostream& out) {
  // The overall answer is written ahead of the programs, so it is worked out first, from the
  // verdict lists and proofs and without reading the case results. One failed case or proof in any
  // program makes it false.
  bool allPassed = true;
  for (size_t p = 0; p < programs.size(); ++p) {
    allPassed = allPassed && passedCount(programs.verdicts(p)) == programs.verdicts(p).size() &&
                provedOrNone(programs, p);
  }
  out << "{\n  \"cases_file\": " << jsonString(checked.casesFile);
  if (checked.cases.title()) out << ",\n  \"title\": " << jsonString(*checked.cases.title());
  // The points go out without quotes, as JSON numbers, so pointsText must return nothing but
  // digits and a decimal point: 250 hundredths become 2.5.
  out << ",\n  \"max_points\": " << pointsText(checked.cases.maxPoints())
      << ",\n  \"max_calls\": " << checked.maxCalls
      << ",\n  \"passed\": " << (allPassed ? "true" : "false") << ",\n  \"programs\": [";
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::string& file = programs.file(p);
    const std::optional<std::string>& errors = programs.compileErrors(p);
    out << (p == 0 ? "\n" : ",\n") << "    {\n      \"file\": " << jsonString(file)
        << ",\n      \"compile_errors\": " << (errors ? jsonString(*errors) : "null")
        << ",\n      \"passed\": " << passedCount(programs.verdicts(p))
        << ",\n      \"points\": " << pointsText(programs.points(p)) << ",\n      \"cases\": [";
    NextCase nextCase(checked.cases);
    size_t i = 0;
    programs.forEachCase(p, [&](const CaseResult& one) {
      const TestCase& testCase = nextCase();
      const size_t index = i++;
      // The comma is written before each entry but the first, so none is left hanging after the
      // last. A case earns all of its points or 0.
      out << (index == 0 ? "\n" : ",\n") << "        {\"name\": " << jsonString(testCase.name)
          << ", \"points\": " << pointsText(one.verdict == Verdict::kPassed ? testCase.points : 0)
          << ", \"max_points\": " << pointsText(testCase.points) << ", \"visibility\": \""
          << visibilityName(testCase.visibility) << "\", \"verdict\": \""
          << verdictName(one.verdict) << "\", \"detail\": " << jsonString(one.detail)
          << ", \"line\": ";
      if (one.line > 0) {
        out << one.line;
      } else {
        out << "null";
      }
      out << ", \"case_line\": " << testCase.line << ", \"world\": " << jsonNumbers(testCase.world)
          << ", \"end\": ";
      // A case without a recorded end has null for the whole object; one that ended without a
      // run-time error has the object, with null as its error.
      if (one.end) {
        const WorldEnd& end = *one.end;
        out << "{\"first\": " << end.first << ", \"cells\": " << jsonNumbers(end.cells)
            << ", \"robot\": " << end.robot << ", \"left\": " << end.left
            << ", \"right\": " << end.right
            << ", \"error\": " << (end.error.empty() ? "null" : jsonString(end.error)) << "}";
      } else {
        out << "null";
      }
      // A passed case needs no replay and a program that did not compile has no run to replay, so
      // both get null, as does a case for which no command can be given.
      const std::optional<std::string> command =
          one.verdict == Verdict::kPassed || one.verdict == Verdict::kCompile
              ? std::nullopt
              : watchCommand(checked, index, testCase.name, file);
      out << ", \"trace\": " << (command ? jsonString(*command) : "null") << "}";
    });
    // `i` is still 0 only when no result was handed over, and then the array closes on the same
    // line as "[]".
    out << (i == 0 ? "]" : "\n      ]");
    if (checked.proof) out << ",\n      \"proof\": " << jsonProof(checked, programs.proof(p), file);
    out << "\n    }";
  }
  out << (programs.size() == 0 ? "]" : "\n  ]") << "\n}\n";
}

// The root element carries the totals of all suites, so the programs are gone through once to
// count and again to write. Both passes must count alike: with 3 cases, 2 of them passed, and a
// failed proof, a suite has 4 tests and 3 - 2 + 1 = 2 failures.
void writeJunit(const CheckedCases& checked, const ProgramResults& programs, std::ostream& out) {
  size_t tests = 0;
  size_t failures = 0;
  // A proof counts as one more test in every suite, also for a program that did not compile.
  const size_t proofs = checked.proof ? 1 : 0;
  for (size_t p = 0; p < programs.size(); ++p) {
    tests += programs.verdicts(p).size() + proofs;
    failures += programs.verdicts(p).size() - passedCount(programs.verdicts(p)) +
                (checked.proof && !(programs.proof(p) && provedOrNone(programs, p)) ? 1 : 0);
  }
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\""
      << xmlText(checked.casesFile) << "\" tests=\"" << tests << "\" failures=\"" << failures
      << "\">\n";
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::string& program = programs.file(p);
    const std::string file = xmlText(program);
    const std::vector<Verdict>& verdicts = programs.verdicts(p);
    const std::optional<Proof>& proof = programs.proof(p);
    // The same condition as in the totals above: a proof that was asked for and is absent is a
    // failure too.
    const bool proofFailed = checked.proof && !(proof && proof->verdict == Verdict::kProved);
    out << "  <testsuite name=\"" << file << "\" tests=\"" << verdicts.size() + proofs
        << "\" failures=\"" << verdicts.size() - passedCount(verdicts) + (proofFailed ? 1 : 0)
        << "\" errors=\"0\">\n";
    if (checked.cases.version() >= 2) {
      out << "    <properties>\n      <property name=\"points\" value=\""
          << pointsText(programs.points(p)) << "\"/>\n      <property name=\"max_points\" value=\""
          << pointsText(checked.cases.maxPoints()) << "\"/>\n    </properties>\n";
    }
    NextCase nextCase(checked.cases);
    size_t i = 0;
    programs.forEachCase(p, [&](const CaseResult& one) {
      // This refers into the case held by `nextCase`, which stays put until the next result asks
      // for another one.
      const std::string& name = nextCase().name;
      const size_t index = i++;
      out << "    <testcase classname=\"" << file << "\" name=\"" << xmlText(name) << "\"";
      if (one.verdict == Verdict::kPassed) {
        out << "/>\n";
        return;
      }
      const std::optional<std::string> command = one.verdict == Verdict::kCompile
                                                     ? std::nullopt
                                                     : watchCommand(checked, index, name, program);
      // The message attribute has the one-line detail; the body has room for more, namely the full
      // compile reports, or the detail with the replay command below it when there is one.
      const std::string body = one.verdict == Verdict::kCompile
                                   ? programs.compileErrors(p).value_or("")
                               : command ? one.detail + "\ntrace: " + *command
                                         : one.detail;
      out << ">\n      <failure type=\"" << verdictName(one.verdict) << "\" message=\""
          << xmlText(one.detail) << "\">" << xmlText(body, false)
          << "</failure>\n    </testcase>\n";
    });
    if (checked.proof) {
      out << "    <testcase classname=\"" << file << "\" name=\""
          << xmlText(proofName(*checked.proof)) << "\"";
      if (!proofFailed) {
        out << "/>\n";
      } else {
        const std::string detail = proof ? proofDetail(checked, *proof) : "does not compile";
        // Without a proof the program did not compile, and the body repeats its reports, as its
        // failed cases do.
        std::string body = proof ? detail + "\n" + proofLines(checked, *proof, program, "")
                                 : programs.compileErrors(p).value_or("");
        // With a proof the body always ends in a newline, from proofLines or from the one after
        // the detail. It is dropped so that the closing tag follows the text directly.
        if (proof && body.ends_with('\n')) body.pop_back();
        out << ">\n      <failure type=\""
            << verdictName(proof ? proof->verdict : Verdict::kCompile) << "\" message=\""
            << xmlText(detail) << "\">" << xmlText(body, false) << "</failure>\n    </testcase>\n";
      }
    }
    out << "  </testsuite>\n";
  }
  out << "</testsuites>\n";
}

}  // namespace

// A new format needs an enumerator, a writer and a case here; a value that has no case writes
// nothing.
void writeReport(ReportFormat format, const CheckedCases& checked, const ProgramResults& programs,
                 std::ostream& out) {
  switch (format) {
    case ReportFormat::kText: return writeText(checked, programs, out);
    case ReportFormat::kJson: return writeJson(checked, programs, out);
    case ReportFormat::kJunit: return writeJunit(checked, programs, out);
    case ReportFormat::kGradescope: return writeGradescope(checked, programs, out);
    case ReportFormat::kPrairieLearn: return writePrairieLearn(checked, programs, out);
  }
}

}  // namespace dodar
