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

#include "backend/input_worlds.h"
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

// Carries out the actions that work on cases files and returns each one's exit status. A check
// loads the cases and any model for a proof, hands each program to a worker, then reads the
// collected results for the status and the report. Printing looks up one case and writes its
// world; making cases goes the other way, running a model on worlds from standard input and
// turning the ends into cases. Results go to `out` and complaints to `diagnostics`. Checking and
// making share the call limit found here, where 0 in the invocation stands for the default.
unsigned long long callLimitOf(const Invocation& invocation) {
  return invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls;
}

}  // namespace

// Both report streams are gathered in one string, kept whether or not the program compiled; `code`
// is empty when it did not. Nothing is printed here, so the caller decides where the reports go.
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
  // Each return of 2 lies before the workers start, which is what lets that status mean that
  // nothing was checked.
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
      // A model that does not compile is a mistake in the cases file, so the message names that
      // file and the line that asks for the model, after the model's own reports.
      if (!model) {
        diagnostics << printable(invocation.casesFile) << ':' << request->modelLine
                    << ": the model " << printable(*modelPath)
                    << " could not be compiled: nothing was checked\n";
        return 2;
      }
    }
  }
  // Stays empty unless the cases file asks for a proof. The lambda holds `model` and `proof` by
  // reference, so both must outlive the workers' use of it; a request that names no model passes a
  // null pointer.
  std::function<std::string(const RobotCode&)> prove;
  if (proof) {
    prove = [&](const RobotCode& code) {
      return encodeProof(proveHere(code, model ? &*model : nullptr, *proof));
    };
  }
  // Whatever is buffered goes out before the workers start, never twice.
  out.flush();
  diagnostics.flush();
  // Each worker compiles its own program by index, so the compiled code of the programs is never
  // gathered in this function; what it gets back are the results, read below by the same index.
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
    // A proof counts like one more case: with every case passed but a proof verdict other than
    // kProved, the status is still 1.
    if (programs.proof(i)) allPassed = allPassed && programs.proof(i)->verdict == Verdict::kProved;
  }
  // Any format not listed becomes text. That includes "html", for which this value goes unused,
  // because the branch below writes that report itself.
  const ReportFormat format = invocation.format == "json"           ? ReportFormat::kJson
                              : invocation.format == "junit"        ? ReportFormat::kJunit
                              : invocation.format == "gradescope"   ? ReportFormat::kGradescope
                              : invocation.format == "prairielearn" ? ReportFormat::kPrairieLearn
                                                                    : ReportFormat::kText;
  const CheckedCases checked{invocation.casesFile,
                             *cases,
                             maxCalls,
                             proof,
                             modelPath,
                             platform.invokedAs(),
                             playgroundPage(platform),
                             invocation.exercise};
  if (invocation.format == "html") {
    writeHtmlReport(checked, programs, {invocation.playground, invocation.followLinks}, platform,
                    out);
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
  // The work is done in the condition: the loop ends with `chosen` at the first case of that name,
  // or empty when the cases run out.
  while ((chosen = byName.next()) && chosen->name != invocation.world) {
  }
  const std::string_view number = invocation.world;
  // Tried only after the names, so a case named "3" wins over the third case. At most nine digits
  // keep std::stoul within range, and a leading zero is refused, which rules out case 0 as well.
  if (!chosen && !number.empty() && number.size() <= 9 && number.front() != '0' &&
      number.find_first_not_of("0123456789") == std::string_view::npos) {
    size_t index = std::stoul(std::string(number));
    // A second reader is needed, as the search by name has used up the first.
    CasesReader byNumber = cases->read();
    // Counts down as it reads: for 3 the index goes to 2, 1 and 0, and the loop stops with the
    // third case in `chosen`. If the file has just two cases, the third read leaves it empty.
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
  // An int of 32 bits needs at most 11 characters, sign included, so the conversion below cannot
  // run out of room and its error is not tested.
  char digits[16];
  for (const int cell : chosen->world) {
    line += ' ';
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, cell);
    line.append(digits, written.ptr);
    // A piece goes out once it reaches 65536 bytes; what is left after the last cell is written
    // below, together with the line's end.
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
  // The model is compiled before any input is read, so a faulty one ends the action without
  // waiting for a world.
  std::optional<RobotCode> code =
      checkedRobotCode(invocation.file, platform, diagnostics, diagnostics);
  if (!code) return 1;
  const unsigned long long maxCalls = callLimitOf(invocation);
  // With hints, after the reading ended well: what the input held that was
  // never read; a terminal's input is read no further than the line
  // already read.
  const auto noteLeft = [&] {
    if (!invocation.hints) return;
    if (const std::optional<InputLeftFacts> left = inputLeft(!platform.standardInputIsTerminal())) {
      diagnostics << "  hint: " << inputLeftHintFor(*left) << '\n';
    }
  };
  // The cases are collected here and written at the very end, so that a failure on the way leaves
  // no half-written file on `out`.
  std::ostringstream text;
  text << "# Cases made by dodar --make-cases from " << printable(invocation.file)
       << ": each run must end as the model's ended.\n"
          "# Edit them as you need; remove the \"#\" before robot, left and right to\n"
          "# check where the robot stands and what its grippers hold too.\n";
  int status = 0;
  int worlds = 0;
  int outOfMemoryIn = 0;
  // Each world is run as soon as it is read: a model's cases need a few
  // worlds of what may be an endless stream. The reader writes its input
  // errors on standard error itself.
  diagnostics.flush();
  const WorldsEnd read = readInputWorlds([&](InputWorld& input) {
    // Returning true asks for the next world, false stops the reading. A world that is not whole
    // is passed over and not counted.
    if (!input.whole) return true;
    ++worlds;
    const int run = input.run;
    // Such a world is already counted, so input that holds nothing else still gives a file of
    // comments and status 0.
    if (input.size <= 0) {
      text << "\n# World " << run << " has no cells: the simulator does not run on it.\n";
      return true;
    }
    std::vector<int> world = input.moveCells();
    WorldEnd end;
    try {
      end = runWorld(*code, world, maxCalls);
    } catch (const std::bad_alloc&) {
      // This is the one place that stops the reading, so kStopped below can be reported as a lack
      // of memory in this world.
      outOfMemoryIn = run;
      return false;
    }
    const std::string name = "world " + std::to_string(run);
    text << '\n';
    if (!end.error.empty()) text << "# Error on line " << end.line << ": " << end.error << '\n';
    // A case names an expected error by its kind, so an end whose text has no kind cannot be
    // written as one; it is taken to be the call limit. The status becomes 1, but the worlds after
    // it still run. An error that has a kind makes a case like any other end.
    if (!end.error.empty() && errorKindOfText(end.error) == nullptr) {
      diagnostics << printable(invocation.file) << ": world " << run
                  << " made no case: the run was stopped after " << maxCalls
                  << (maxCalls == 1 ? " call\n" : " calls\n");
      text << "# " << name << " made no case.\n";
      status = 1;
      return true;
    }
    // The world is given away only now, after the run has used it.
    text << caseText(caseOfRun(name, std::move(world), end), true);
    return true;
  });
  // The cases made before the input error are dropped: the function returns without writing
  // `text`.
  if (read == WorldsEnd::kInputError) {
    if (!invocation.hints) return 1;
    if (std::optional<std::string> hint = runHintFor(lastRunError()))
      diagnostics << "  hint: " << *hint << '\n';
    return 1;
  }
  if (read == WorldsEnd::kStopped) {
    diagnostics << "dodar: not enough memory to run world " << outOfMemoryIn << '\n';
    return 1;
  }
  if (worlds == 0) {
    diagnostics << "dodar: standard input holds no world to make a case of\n";
    noteLeft();
    return 1;
  }
  // Reached also with status 1, when some world met the call limit: the cases of the others are
  // still written.
  out << text.str();
  out.flush();
  noteLeft();
  return status;
}

}  // namespace dodar
