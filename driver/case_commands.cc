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
#include "driver/case_check.h"
#include "driver/case_report.h"
#include "driver/class_report.h"
#include "driver/cases_file.h"
#include "driver/compilation.h"
#include "driver/exercise_pack.h"
#include "driver/file_names.h"
#include "driver/proof.h"
#include "hints/hints.h"

namespace dodar {

namespace {

/// The text of the cases that an exercise pack holds for the invocation's
/// exercise, with the line of the pack that its first line stands for;
/// nothing after reporting why there are none.
std::optional<std::pair<std::string, int>> exerciseCases(const Invocation& invocation,
                                                         const std::string& text,
                                                         std::ostream& diagnostics) {
  const std::string where = printable(invocation.casesFile);
  std::variant<ExercisePack, PackError> read = readExercisePack(text);
  if (const PackError* error = std::get_if<PackError>(&read)) {
    diagnostics << where << ':' << error->line << ": " << error->message << '\n';
    return std::nullopt;
  }
  const ExercisePack& pack = std::get<ExercisePack>(read);
  const Exercise* exercise = nullptr;
  if (invocation.exercise) {
    exercise = pack.find(*invocation.exercise);
    if (exercise == nullptr) {
      diagnostics << where << ": the pack has no exercise \"" << printable(*invocation.exercise) << '"'
                  << "; its exercises are " << pack.names() << '\n';
      return std::nullopt;
    }
  } else if (pack.exercises.size() == 1) {
    exercise = &pack.exercises.front();
  } else {
    diagnostics << where << ": the pack holds " << pack.exercises.size()
                << " exercises: name one with --exercise=NAME (" << pack.names() << ")\n";
    return std::nullopt;
  }
  return std::make_pair(exercise->casesText, exercise->line);
}

/// The cases of the invocation's cases file (or of its exercise, when the
/// file is an exercise pack), or nothing after reporting why there are
/// none.
std::optional<CasesFile> readCases(const Invocation& invocation, Platform& platform,
                                   std::ostream& diagnostics) {
  std::variant<std::string, IoFailure> read = platform.readFile(invocation.casesFile);
  if (const IoFailure* failure = std::get_if<IoFailure>(&read)) {
    diagnostics << formatIoFailure(*failure) << '\n';
    return std::nullopt;
  }
  std::string text = std::get<std::string>(std::move(read));
  // Where the text's first line stands in the file.
  int firstLine = 1;
  if (isExercisePack(text)) {
    std::optional<std::pair<std::string, int>> cases = exerciseCases(invocation, text, diagnostics);
    if (!cases) return std::nullopt;
    text = std::move(cases->first);
    firstLine = cases->second;
  } else if (invocation.exercise) {
    diagnostics << printable(invocation.casesFile)
                << ": --exercise names an exercise of a pack, and this is a cases file\n";
    return std::nullopt;
  }
  std::variant<CasesFile, CasesFileError> parsed = CasesFile::check(std::move(text));
  if (const CasesFileError* error = std::get_if<CasesFileError>(&parsed)) {
    diagnostics << printable(invocation.casesFile) << ':' << error->line + firstLine - 1 << ": "
                << error->message << '\n';
    return std::nullopt;
  }
  return std::get<CasesFile>(std::move(parsed));
}

unsigned long long callLimitOf(const Invocation& invocation) {
  return invocation.maxCalls != 0 ? invocation.maxCalls : kDefaultMaxCalls;
}

/// The results as the workers handed them over, read again case by case
/// when the report comes to them; only the verdicts are kept in memory. A
/// worker that crashed, or handed over less than a whole result, fails
/// every case of its program and no other.
class SpooledResults final : public ProgramResults {
 public:
  SpooledResults(std::vector<std::unique_ptr<Spool>> spools, const std::vector<std::string>& files,
                 const CasesFile& casesFile, bool proofs)
      : spools_(std::move(spools)), files_(files) {
    const size_t cases = casesFile.size();
    for (size_t i = 0; i < spools_.size(); ++i) {
      Program& program = programs_.emplace_back();
      std::optional<ResultReader> reader;
      if (spools_[i]) reader = ResultReader::open(*spools_[i]);
      if (reader && reader->size() == cases &&
          reader->hasProof() == (proofs && !reader->compileErrors())) {
        program.compileErrors = reader->compileErrors();
        program.verdicts.reserve(cases);
        while (const std::optional<CaseResult> one = reader->next()) {
          program.verdicts.push_back(one->verdict);
        }
        bool whole = program.verdicts.size() == cases;
        if (whole && reader->hasProof()) {
          const std::optional<std::string> bytes = reader->proof();
          if (bytes) program.proof = decodeProof(*bytes);
          whole = program.proof.has_value();
        }
        if (whole && reader->atEnd()) continue;
      }
      spools_[i].reset();
      program.compileErrors.reset();
      program.verdicts.assign(cases, Verdict::kError);
      program.proof.reset();
      if (proofs) {
        program.proof = Proof{};
        program.proof->verdict = Verdict::kUnknown;
        program.proof->what = std::string(kStopped);
      }
    }
    // Every program's points, in one reading of the cases.
    CasesReader each = casesFile.read();
    for (size_t c = 0; c < cases; ++c) {
      const std::optional<TestCase> testCase = each.next();
      if (!testCase) break;
      for (Program& program : programs_) {
        if (program.verdicts[c] == Verdict::kPassed) program.points += testCase->points;
      }
    }
  }

  size_t size() const override { return programs_.size(); }
  const std::string& file(size_t index) const override { return files_[index]; }
  const std::vector<Verdict>& verdicts(size_t index) const override {
    return programs_[index].verdicts;
  }
  const std::optional<std::string>& compileErrors(size_t index) const override {
    return programs_[index].compileErrors;
  }
  const std::optional<Proof>& proof(size_t index) const override { return programs_[index].proof; }
  Points points(size_t index) const override { return programs_[index].points; }

  void forEachCase(size_t index,
                   const std::function<void(const CaseResult&)>& each) const override {
    if (!spools_[index]) {
      const CaseResult stopped{Verdict::kError, std::string(kStopped), 0, std::nullopt};
      for (size_t i = 0; i < programs_[index].verdicts.size(); ++i) each(stopped);
      return;
    }
    std::optional<ResultReader> reader = ResultReader::open(*spools_[index]);
    while (reader) {
      std::optional<CaseResult> one = reader->next();
      if (!one) break;
      each(*one);
    }
  }

 private:
  static constexpr std::string_view kStopped = "the check of this program stopped unexpectedly";

  struct Program {
    std::optional<std::string> compileErrors;
    std::vector<Verdict> verdicts;
    std::optional<Proof> proof;
    Points points = 0;
  };
  std::vector<std::unique_ptr<Spool>> spools_;
  const std::vector<std::string>& files_;
  std::vector<Program> programs_;
};

}  // namespace

std::vector<std::unique_ptr<Spool>> Platform::inWorkers(
    size_t count, const std::function<bool(size_t, const ByteSink&)>& work,
    const std::function<void()>& whileWaiting) {
  std::vector<std::unique_ptr<Spool>> results;
  for (size_t i = 0; i < count; ++i) {
    auto spool = std::make_unique<Spool>();
    const bool done = work(i, [&](std::string_view bytes) { return spool->append(bytes); });
    results.push_back(done ? std::move(spool) : nullptr);
    if (whileWaiting) whileWaiting();
  }
  return results;
}

namespace {

/// Counters in this process's own memory, for work done in it.
class PlainCounters final : public SharedCounters {
 public:
  explicit PlainCounters(size_t count) : counts_(count, 0) {}
  void add(size_t index, uint64_t amount) override { counts_.at(index) += amount; }
  uint64_t sum() const override {
    uint64_t total = 0;
    for (const uint64_t count : counts_) total += count;
    return total;
  }

 private:
  std::vector<uint64_t> counts_;
};

}  // namespace

std::optional<IoFailure> Platform::traceRunsTo(const std::string& path) {
  std::variant<std::unique_ptr<OutputFile>, IoFailure> created = createFile(path);
  if (IoFailure* failure = std::get_if<IoFailure>(&created)) return std::move(*failure);
  if (!std::get<std::unique_ptr<OutputFile>>(created)->becomeStandardError()) {
    return IoFailure{path, "openFile", IoFailureKind::UnsupportedOperation,
                     "standard error cannot be sent to a file here"};
  }
  // The runtime reads the variable when a run starts, as the simulator does.
#ifdef _WIN32
  _putenv_s("ZEVAREV_TRACE", "1");
#else
  setenv("ZEVAREV_TRACE", "1", 1);
#endif
  return std::nullopt;
}

std::unique_ptr<SharedCounters> Platform::sharedCounters(size_t count) {
  return std::make_unique<PlainCounters>(count);
}

std::string modelPathOf(std::string_view casesFile, const std::string& model) {
  const bool absolute = model.starts_with('/') || model.starts_with('\\') ||
                        (model.size() >= 2 && model[1] == ':');
  if (absolute) return model;
  const std::string_view folder = casesFile.substr(0, casesFile.size() - fileNamePart(casesFile).size());
  return std::string(folder) + model;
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
  const std::optional<CasesFile> cases = readCases(invocation, platform, diagnostics);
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
      platform.inWorkers(invocation.programs.size(),
                         [&](size_t index, const ByteSink& sink) {
                           return checkProgramOnCases(invocation.programs[index], *cases, maxCalls,
                                                      platform, sink, invocation.followLinks, prove);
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
  const std::optional<CasesFile> cases = readCases(invocation, platform, diagnostics);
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
  // With hints, after the reading ended well: what the input held that was
  // never read; a terminal's input is read no further than the line
  // already read.
  const auto noteLeft = [&] {
    if (!invocation.hints) return;
    if (const std::optional<InputLeftFacts> left = inputLeft(!platform.standardInputIsTerminal())) {
      diagnostics << "  hint: " << inputLeftHintFor(*left) << '\n';
    }
  };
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
    if (!input.whole) return true;
    ++worlds;
    const int run = input.run;
    if (input.size <= 0) {
      text << "\n# World " << run << " has no cells: the simulator does not run on it.\n";
      return true;
    }
    std::vector<int> world = input.moveCells();
    WorldEnd end;
    try {
      end = runWorld(*code, world, maxCalls);
    } catch (const std::bad_alloc&) {
      outOfMemoryIn = run;
      return false;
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
      return true;
    }
    text << caseText(caseOfRun(name, std::move(world), end), true);
    return true;
  });
  if (read == WorldsEnd::kInputError) {
    if (!invocation.hints) return 1;
    if (std::optional<std::string> hint = runHintFor(lastRunError())) diagnostics << "  hint: " << *hint << '\n';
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
  out << text.str();
  out.flush();
  noteLeft();
  return status;
}

}  // namespace dodar
