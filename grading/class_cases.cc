// The cases a class is checked on. A cases file is read whole and checked
// before any program is; an exercise pack gives the cases of one of its
// exercises, whose mistakes are reported on the pack's own lines.
#include "grading/class_cases.h"

#include <utility>
#include <variant>

#include "grading/exercise_pack.h"
#include "grading/shown_text.h"
#include "platform/paths.h"

namespace dodar {

namespace {

/// The text of the cases that the exercise pack `text`, read from
/// `casesFile`, holds for `exercise` (or for its one exercise), with the
/// line of the pack that its first line stands for; nothing after
/// reporting why there are none.
std::optional<std::pair<std::string, int>> exerciseCases(const std::string& casesFile,
                                                         const std::optional<std::string>& exercise,
                                                         const std::string& text,
                                                         std::ostream& diagnostics) {
  const std::string where = printable(casesFile);
  std::variant<ExercisePack, PackError> read = readExercisePack(text);
  if (const PackError* error = std::get_if<PackError>(&read)) {
    diagnostics << where << ':' << error->line << ": " << error->message << '\n';
    return std::nullopt;
  }
  const ExercisePack& pack = std::get<ExercisePack>(read);
  const Exercise* chosen = nullptr;
  if (exercise) {
    chosen = pack.find(*exercise);
    if (chosen == nullptr) {
      diagnostics << where << ": the pack has no exercise \"" << printable(*exercise) << '"'
                  << "; its exercises are " << pack.names() << '\n';
      return std::nullopt;
    }
  } else if (pack.exercises.size() == 1) {
    chosen = &pack.exercises.front();
  } else {
    diagnostics << where << ": the pack holds " << pack.exercises.size()
                << " exercises: name one with --exercise=NAME (" << pack.names() << ")\n";
    return std::nullopt;
  }
  return std::make_pair(chosen->casesText, chosen->line);
}

}  // namespace

std::optional<CasesFile> readClassCases(const std::string& casesFile,
                                        const std::optional<std::string>& exercise,
                                        Platform& platform, std::ostream& diagnostics) {
  std::variant<std::string, IoFailure> read = platform.readFile(casesFile);
  if (const IoFailure* failure = std::get_if<IoFailure>(&read)) {
    diagnostics << formatIoFailure(*failure) << '\n';
    return std::nullopt;
  }
  std::string text = std::get<std::string>(std::move(read));
  // Where the text's first line stands in the file.
  int firstLine = 1;
  if (isExercisePack(text)) {
    std::optional<std::pair<std::string, int>> cases =
        exerciseCases(casesFile, exercise, text, diagnostics);
    if (!cases) return std::nullopt;
    text = std::move(cases->first);
    firstLine = cases->second;
  } else if (exercise) {
    diagnostics << printable(casesFile)
                << ": --exercise names an exercise of a pack, and this is a cases file\n";
    return std::nullopt;
  }
  std::variant<CasesFile, CasesFileError> parsed = CasesFile::check(std::move(text));
  if (const CasesFileError* error = std::get_if<CasesFileError>(&parsed)) {
    diagnostics << printable(casesFile) << ':' << error->line + firstLine - 1 << ": "
                << error->message << '\n';
    return std::nullopt;
  }
  return std::get<CasesFile>(std::move(parsed));
}

std::string modelPathOf(std::string_view casesFile, const std::string& model) {
  const bool absolute = model.starts_with('/') || model.starts_with('\\') ||
                        (model.size() >= 2 && model[1] == ':');
  if (absolute) return model;
  const std::string_view folder =
      casesFile.substr(0, casesFile.size() - fileNamePart(casesFile).size());
  return std::string(folder) + model;
}

}  // namespace dodar
