// The actions on cases files. A check reads and checks the cases file
// before any program, so that a mistake in it checks nothing; each program
// is then read, checked and run on every case in a worker of its own.
#include "driver/case_commands.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <variant>

#include "driver/compilation.h"
#include "grading/case_check.h"
#include "grading/case_report.h"
#include "grading/cases_file.h"
#include "grading/class_cases.h"
#include "grading/class_report.h"
#include "grading/playground_link.h"
#include "grading/proof.h"
#include "grading/shown_text.h"
#include "grading/spooled_results.h"
#include "grading/workers.h"
#include "hints/hints.h"

namespace dodar {

namespace {

unsigned long long callLimitOf(const Invocation& invocation) {
  return invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls;
}

/// The numbers of standard input, read as the simulator reads them, and
/// only as far as they are needed: a model's cases need a few numbers of
/// what may be an endless stream. With hints, an input error's report is
/// followed by the hint that a run's would have.
class InputNumbers {
 public:
  InputNumbers(std::ostream& diagnostics, bool hints) : diagnostics_(diagnostics), hints_(hints) {}

  /// The next number, or nothing with `failure` set to what was found.
  std::optional<int> next() { return readInputNumber(failure); }

  /// Reports that the last number could not be read where the reading
  /// expected what `kind` says: cell `cell` (from 1) of world `world` of
  /// size `size`, with `runs` the first number read.
  void reportFailure(DiagnosticKind kind, int runs, int world, int cell, int size) {
    diagnostics_ << "Input error: ";
    switch (kind) {
      case DiagnosticKind::SizeExpected:
        diagnostics_ << "expected the size of world " << world << ", found " << failure << '\n';
        break;
      case DiagnosticKind::CellExpected:
        diagnostics_ << "expected cell " << cell << " of world " << world << ", found " << failure
                     << '\n';
        break;
      case DiagnosticKind::WorldTooLarge:
        diagnostics_ << "world " << world << " is too large (" << size << " cells)\n";
        break;
      default:
        diagnostics_ << "expected the number of runs, found " << failure << '\n';
        break;
    }
    if (!hints_) return;
    const RunErrorFacts facts = inputErrorFacts(kind, runs, world, cell, size);
    if (std::optional<std::string> hint = runHintFor(facts)) diagnostics_ << "  hint: " << *hint << '\n';
  }

  /// With hints, after the reading ended well: what the input held that
  /// was never read, `runs` the first number and `lastSize` the last
  /// world's size; a terminal's input is read no further than the line
  /// already read.
  void noteLeft(int runs, int lastSize, bool terminal) {
    if (!hints_) return;
    std::optional<InputLeftFacts> left = inputLeft(!terminal);
    if (!left) return;
    left->runs = runs;
    left->lastSize = lastSize;
    diagnostics_ << "  hint: " << inputLeftHintFor(*left) << '\n';
  }

  std::string failure;

 private:
  std::ostream& diagnostics_;
  bool hints_;
};

}  // namespace

CompiledProgram compileHandedIn(const std::string& file, Platform& platform, bool followLinks) {
  CompiledProgram program{file, std::nullopt, {}};
  std::ostringstream reports;
  program.code = checkedRobotCode(file, platform, reports, reports, !followLinks);
  program.reports = reports.str();
  return program;
}

int testPrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                 std::ostream& diagnostics) {
  // An autograder's result is that of one submission.
  if ((invocation.format == "gradescope" || invocation.format == "prairielearn") &&
      invocation.programs.size() != 1) {
    diagnostics << "dodar: --format=" << invocation.format
                << " grades one program, the submission; give one file\n";
    return 2;
  }
  const std::optional<CasesFile> cases =
      readClassCases(invocation.casesFile, invocation.exercise, platform, diagnostics);
  if (!cases) return 2;
  const unsigned long long maxCalls = callLimitOf(invocation);
  std::optional<ProofSettings> proof;
  std::optional<std::string> modelPath;
  std::optional<RobotCode> model;
  if (const std::optional<ProofRequest>& request = cases->proof()) {
    proof = ProofSettings{request->cells, maxCalls, false};
    if (request->model) {
      modelPath = modelPathOf(invocation.casesFile, *request->model);
      model = checkedRobotCode(*modelPath, platform, diagnostics, diagnostics);
      if (!model) {
        diagnostics << printable(invocation.casesFile) << ':' << request->modelLine
                    << ": the model " << printable(*modelPath)
                    << " could not be compiled: nothing was checked\n";
        return 2;
      }
    }
  }
  std::function<std::string(const RobotCode&)> prove;
  if (proof) {
    prove = [&](const RobotCode& code) {
      return encodeProof(proveHere(code, model ? &*model : nullptr, *proof));
    };
  }
  // Whatever is buffered goes out before the workers start, never twice.
  out.flush();
  diagnostics.flush();
  const SpooledResults programs(
      inWorkers(platform, invocation.programs.size(),
                [&](size_t index, const ByteSink& sink) {
                  const CompiledProgram program =
                      compileHandedIn(invocation.programs[index], platform, invocation.followLinks);
                  return checkProgramOnCases(program, *cases, maxCalls, sink, prove);
                }),
      invocation.programs, *cases, proof.has_value());
  bool allPassed = true;
  for (size_t i = 0; i < programs.size(); ++i) {
    for (const Verdict verdict : programs.verdicts(i)) {
      allPassed = allPassed && verdict == Verdict::kPassed;
    }
    if (programs.proof(i)) allPassed = allPassed && programs.proof(i)->verdict == Verdict::kProved;
  }
  const ReportFormat format = invocation.format == "json"           ? ReportFormat::kJson
                              : invocation.format == "junit"        ? ReportFormat::kJunit
                              : invocation.format == "gradescope"   ? ReportFormat::kGradescope
                              : invocation.format == "prairielearn" ? ReportFormat::kPrairieLearn
                                                                    : ReportFormat::kText;
  const CheckedCases checked{invocation.casesFile, *cases, maxCalls, proof, modelPath,
                             platform.invokedAs(), playgroundPage(platform), invocation.exercise};
  if (invocation.format == "html") {
    writeHtmlReport(checked, programs, {invocation.playground, invocation.followLinks}, platform, out);
  } else {
    writeReport(format, checked, programs, out);
  }
  return allPassed ? 0 : 1;
}

int printCaseWorld(const Invocation& invocation, Platform& platform, std::ostream& out,
                   std::ostream& diagnostics) {
  const std::optional<CasesFile> cases =
      readClassCases(invocation.casesFile, invocation.exercise, platform, diagnostics);
  if (!cases) return 2;
  // A case by its name, or else by its number in the file, which names a
  // case whose name is no text a terminal shows.
  std::optional<TestCase> chosen;
  CasesReader byName = cases->read();
  while ((chosen = byName.next()) && chosen->name != invocation.world) {
  }
  const std::string_view number = invocation.world;
  if (!chosen && !number.empty() && number.size() <= 9 && number.front() != '0' &&
      number.find_first_not_of("0123456789") == std::string_view::npos) {
    size_t index = std::stoul(std::string(number));
    CasesReader byNumber = cases->read();
    while ((chosen = byNumber.next()) && --index > 0) {
    }
  }
  if (!chosen) {
    diagnostics << printable(invocation.casesFile) << ": no case is named \""
                << printable(invocation.world) << "\"\n";
    return 1;
  }
  // Written in pieces: a world of millions of cells is not formatted through
  // the stream one number at a time.
  std::string line = "1\n" + std::to_string(chosen->world.size());
  char digits[16];
  for (const int cell : chosen->world) {
    line += ' ';
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, cell);
    line.append(digits, written.ptr);
    if (line.size() >= (size_t{1} << 16)) {
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
      line.clear();
    }
  }
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return 0;
}

int makeCases(const Invocation& invocation, Platform& platform, std::ostream& out,
              std::ostream& diagnostics) {
  std::optional<RobotCode> code = checkedRobotCode(invocation.file, platform, diagnostics, diagnostics);
  if (!code) return 1;
  const unsigned long long maxCalls = callLimitOf(invocation);
  InputNumbers numbers(diagnostics, invocation.hints);
  const bool terminal = invocation.hints && platform.standardInputIsTerminal();
  std::optional<int> runs = numbers.next();
  if (!runs && numbers.failure != "end of input") {
    numbers.reportFailure(DiagnosticKind::RunsExpected, 0, 0, 0, 0);
    return 1;
  }
  if (!runs || *runs <= 0) {
    diagnostics << "dodar: standard input holds no world to make a case of\n";
    if (runs) numbers.noteLeft(*runs, 0, terminal);
    return 1;
  }
  std::ostringstream text;
  text << "# Cases made by dodar --make-cases from " << printable(invocation.file)
       << ": each run must end as the model's ended.\n"
          "# Edit them as you need; remove the \"#\" before robot, left and right to\n"
          "# check where the robot stands and what its grippers hold too.\n";
  int status = 0;
  int lastSize = 0;
  for (int run = 1; run <= *runs; ++run) {
    const std::optional<int> size = numbers.next();
    if (!size) {
      numbers.reportFailure(DiagnosticKind::SizeExpected, *runs, run, 0, 0);
      return 1;
    }
    lastSize = *size;
    if (*size <= 0) {
      text << "\n# World " << run << " has no cells: the simulator does not run on it.\n";
      continue;
    }
    if (*size > kLargestWorld) {
      numbers.reportFailure(DiagnosticKind::WorldTooLarge, *runs, run, 0, *size);
      return 1;
    }
    std::vector<int> world;
    for (int cell = 1; cell <= *size; ++cell) {
      const std::optional<int> value = numbers.next();
      if (!value) {
        numbers.reportFailure(DiagnosticKind::CellExpected, *runs, run, cell, *size);
        return 1;
      }
      world.push_back(*value);
    }
    WorldEnd end;
    try {
      end = runWorld(*code, world, maxCalls);
    } catch (const std::bad_alloc&) {
      diagnostics << "dodar: not enough memory to run world " << run << '\n';
      return 1;
    }
    const std::string name = "world " + std::to_string(run);
    text << '\n';
    if (!end.error.empty()) text << "# Error on line " << end.line << ": " << end.error << '\n';
    if (!end.error.empty() && errorKindOfText(end.error) == nullptr) {
      diagnostics << printable(invocation.file) << ": world " << run
                  << " made no case: the run was stopped after " << maxCalls
                  << (maxCalls == 1 ? " call\n" : " calls\n");
      text << "# " << name << " made no case.\n";
      status = 1;
      continue;
    }
    text << caseText(caseOfRun(name, std::move(world), end), true);
  }
  out << text.str();
  out.flush();
  numbers.noteLeft(*runs, lastSize, terminal);
  return status;
}

}  // namespace dodar
