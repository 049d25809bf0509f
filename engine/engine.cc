// The engine for pages and editors: dodar's check and its run without gcc,
// compiled by emscripten into one JavaScript module (see engine.js, which
// wraps these functions). Both go through the driver as `dodar --check
// NAME` and `dodar --run NAME` do: the run through its command line, the
// check through the driver's check itself, which hands over each report
// with its hint as well; on a host that serves the given text as the source
// and has no files or processes at all.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "backend/input_worlds.h"
#include "backend/robot_code.h"
#include "backend/trace_reader.h"
#include "base/diagnostic_kind.h"
#include "base/source_pos.h"
#include "driver/compilation.h"
#include "driver/driver.h"
#include "driver/file_names.h"
#include "engine/readers.h"
#include "frontend/outline.h"
#include "grading/cases_file.h"
#include "grading/class_cases.h"
#include "grading/exercise_pack.h"
#include "hints/diagnosis.h"
#include "hints/hints.h"
#include "platform/platform.h"
#include "runtime/interpreter.h"

namespace dodar {
namespace {

using emscripten::val;

/// The hint of a run, to the file /hint, which engine.js reads.
void writeHint(const std::string& hint) {
  if (std::FILE* file = std::fopen("/hint", "wb")) {
    std::fputs(hint.c_str(), file);
    std::fclose(file);
  }
}

/// A host with one file, the source, and for a check on cases the cases
/// file (for a proof, the model), and nothing else: no file is ever
/// written and no process started (neither --check, --run, --test nor
/// --prove asks for one).
class EnginePlatform final : public Platform {
 public:
  /// `text` is the program's: every name that was not added as a file of
  /// its own reads it, unless `programOnlyAt` names the program's.
  explicit EnginePlatform(std::string text) : text_(std::move(text)) {}

  std::variant<std::string, IoFailure> readFile(const std::string& path) override {
    if (const auto added = files_.find(path); added != files_.end()) return added->second;
    if (programName_ && path != *programName_) {
      return IoFailure{path, "openFile", IoFailureKind::NoSuchThing, "No such file or directory"};
    }
    if (text_.size() > kLargestSource) return sourceTooLarge(path, text_.size());
    return text_;
  }

  /// A file beside the program: a cases file or a model.
  void addFile(std::string name, std::string text) { files_[std::move(name)] = std::move(text); }

  /// From now on the program is read at `name` only, so that a cases
  /// file's model, when none was handed over, is never the program again.
  void programOnlyAt(std::string name) { programName_ = std::move(name); }

  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    return unsupported(path, "openFile");
  }
  std::optional<IoFailure> deleteFile(const std::string& path) override {
    return unsupported(path, "DeleteFile");
  }
  bool isSameExistingFile(const std::string&, const std::string&) override { return false; }
  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override {
    return unsupported(argv.empty() ? std::string() : argv.front(), "runProcess");
  }
  void holdInterruptions() override {}
  int interruption() override { return 0; }
  void endByInterruption(int) override {}

 private:
  static IoFailure unsupported(const std::string& name, std::string operation) {
    return IoFailure{name, std::move(operation), IoFailureKind::UnsupportedOperation,
                     "the engine has no files or processes"};
  }

  std::string text_;
  std::map<std::string, std::string> files_;
  std::optional<std::string> programName_;
};

/// A report's hint as {text, line, column, width, replacement, shown},
/// `shown` being what `dodar --hints` prints after the report; null when
/// there is none.
val hintOf(const Finding& finding) {
  if (!finding.hint) return val::null();
  const Hint& hint = *finding.hint;
  val result = val::object();
  result.set("text", hint.text);
  result.set("line", hint.line);
  result.set("column", hint.column);
  result.set("width", hint.width);
  result.set("replacement", hint.replacement ? val(*hint.replacement) : val::null());
  result.set("shown", finding.shownHint);
  return result;
}

/// After a run-time error's report, its hint goes to the file /hint, which
/// engine.js reads: standard error stays what dodar --run writes.
void writeRunHint() {
  if (const std::optional<std::string> hint = runHintFor(lastRunError())) writeHint(*hint);
}

/// A run that ends well may yet leave words of its input unread: their
/// hint goes to /hint too.
void writeInputLeftHint() {
  if (const std::optional<InputLeftFacts> left = inputLeft(true))
    writeHint(inputLeftHintFor(*left));
}

/// A report of the check as {line, column, messages, hint}.
val diagnosticOf(const Finding& finding) {
  const ParseError& error = finding.report;
  val diagnostic = val::object();
  diagnostic.set("line", error.position().line());
  diagnostic.set("column", error.position().column());
  val messages = val::array();
  for (const std::string& line : messageLines(error)) messages.call<void>("push", line);
  diagnostic.set("messages", messages);
  diagnostic.set("hint", hintOf(finding));
  return diagnostic;
}

/// What `dodar --check NAME` prints and returns for `text`, and its reports
/// in the order it prints them, all from one check.
val check(const std::string& name, const std::string& text) {
  EnginePlatform platform(text);
  std::ostringstream out;
  std::ostringstream diagnostics;
  val reports = val::array();
  const int status = checkShowing(deriveFileNames(name, std::nullopt).sourcePath, platform, out,
                                  diagnostics, [&](const Finding& finding) {
                                    reports.call<void>("push", diagnosticOf(finding));
                                  });
  val result = val::object();
  result.set("status", status);
  result.set("stdout", out.str());
  result.set("stderr", diagnostics.str());
  result.set("diagnostics", reports);
  return result;
}

/// `dodar --run [--max-calls=N] NAME` on `text`: standard input is the file
/// /input, which engine.js writes, and standard output and error go to the
/// files /output and /errors, which it reads, so that both pass in bulk; a
/// hint of the run goes to /hint. Returns the
/// status, unless the run ends the instance as it ends the simulator
/// (engine.js catches that).
int run(const std::string& name, const std::string& text, double maxCalls, bool trace) {
  if (std::freopen("/input", "rb", stdin) == nullptr ||
      std::freopen("/output", "wb", stdout) == nullptr ||
      std::freopen("/errors", "wb", stderr) == nullptr) {
    return -1;
  }
  traceRuns(trace);
  EnginePlatform platform(text);
  afterRunErrorReport(writeRunHint);
  afterRunEnds(writeInputLeftHint);
  std::vector<std::string> arguments = {"--run"};
  if (maxCalls >= 1) {
    arguments.push_back("--max-calls=" + std::to_string(static_cast<unsigned long long>(maxCalls)));
  }
  arguments.insert(arguments.end(), {"--", name});
  const int status = runDodar(arguments, platform, std::cout, std::cerr);
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

/// The cases text of `text`, a cases file, or of its exercise `exercise`
/// when it is a pack that holds one of that name (else the text itself,
/// whose reading then tells what is wrong).
std::string casesOf(const std::string& text, const std::string& exercise) {
  if (!isExercisePack(text)) return text;
  const std::variant<ExercisePack, PackError> pack = readExercisePack(text);
  if (const ExercisePack* read = std::get_if<ExercisePack>(&pack)) {
    const Exercise* found = exercise.empty() && read->exercises.size() == 1
                                ? &read->exercises.front()
                                : read->find(exercise);
    if (found != nullptr) return found->casesText;
  }
  return text;
}

/// `dodar --test CASES --format=json NAME`: the program `text` checked on
/// the cases of `casesText` (with the model `modelText` at `modelName`, the
/// path a "model:" line leads to, when that is not empty), each case run on its own (a run-time
/// error ends the case, not the instance). What it prints on standard output and error goes to the
/// files /output and /errors, which engine.js reads and removes: it refuses a report too long for a
/// string before it makes one. Returns the status, or -1 when the files could not be written whole.
int test(const std::string& casesName, const std::string& casesText, const std::string& name,
         const std::string& text, double maxCalls, const std::string& modelName,
         const std::string& modelText, const std::string& exercise) {
  EnginePlatform platform(text);
  platform.addFile(casesName, casesText);
  // The model goes where the cases file's "model:" line leads, whatever
  // the page calls it.
  if (!modelName.empty()) {
    platform.addFile(modelName, modelText);
    const std::variant<CasesFile, CasesFileError> cases =
        CasesFile::check(casesOf(casesText, exercise));
    if (const CasesFile* file = std::get_if<CasesFile>(&cases);
        file != nullptr && file->proof() && file->proof()->model) {
      platform.addFile(modelPathOf(casesName, *file->proof()->model), modelText);
    }
  }
  platform.programOnlyAt(deriveFileNames(name, std::nullopt).sourcePath);
  std::vector<std::string> arguments = {"--test", casesName, "--format=json"};
  if (!exercise.empty()) arguments.push_back("--exercise=" + exercise);
  if (maxCalls >= 1) {
    arguments.push_back("--max-calls=" + std::to_string(static_cast<unsigned long long>(maxCalls)));
  }
  arguments.insert(arguments.end(), {"--", name});
  std::ostringstream out;
  std::ostringstream diagnostics;
  const int status = runDodar(arguments, platform, out, diagnostics);
  return writeWhole("/output", out.str()) && writeWhole("/errors", diagnostics.str()) ? status : -1;
}

/// `dodar --prove=CELLS [--model=MODEL] NAME` on `text` (and `modelText`
/// when `modelName` is not empty, which must then differ from `name`):
/// what it prints goes to the files /output and /errors, as for a test.
/// Returns the status, or -1 when the files could not be written whole.
int prove(const std::string& name, const std::string& text, int cells, const std::string& modelName,
          const std::string& modelText, double maxCalls, bool compareRobot) {
  EnginePlatform platform(text);
  std::vector<std::string> arguments = {"--prove=" + std::to_string(cells)};
  if (!modelName.empty()) {
    platform.addFile(modelName, modelText);
    arguments.push_back("--model=" + modelName);
    if (compareRobot) arguments.push_back("--compare-robot");
  }
  if (maxCalls >= 1) {
    arguments.push_back("--max-calls=" + std::to_string(static_cast<unsigned long long>(maxCalls)));
  }
  arguments.insert(arguments.end(), {"--", name});
  std::ostringstream out;
  std::ostringstream diagnostics;
  const int status = runDodar(arguments, platform, out, diagnostics);
  return writeWhole("/output", out.str()) && writeWhole("/errors", diagnostics.str()) ? status : -1;
}

EMSCRIPTEN_BINDINGS(dodar_engine) {
  emscripten::function("readTraceText", &traceOf);
  emscripten::function("readWorldsText", &readWorlds);
  emscripten::function("outlineSource", &outline);
  emscripten::function("checkSource", &check);
  emscripten::function("testSource", &test);
  emscripten::function("runSource", &run);
  emscripten::function("proveSource", &prove);
  emscripten::function("readPack", &readPack);
  emscripten::function("readCases", &readCases);
}

}  // namespace
}  // namespace dodar
