// Reading an exercise pack a line at a time. The pack's own fields are
// read here; every other line of an exercise is one of its cases' and goes,
// at its own line, into a cases file's text that the cases file's reader
// checks, so that a mistake in a case is told exactly as in a cases file.
#include "grading/exercise_pack.h"

#include <algorithm>
#include <unordered_map>

#include "grading/cases_file.h"
#include "grading/field_text.h"

namespace dodar {

namespace {

// Turns a pack's text into exercises in a single pass: each line is counted, trimmed and handled
// according to what has been read so far. An "exercise:" line closes the exercise before it and
// opens the next, and the end of the text closes the last. Closing is where missing parts are
// noticed and where the collected case lines go to the cases file's reader. The first failure
// stops the pass and is returned in place of the pack. The lookups at the end work on a finished
// pack, and the format test reads only as far as the first meaningful line.
constexpr std::string_view kVersionLine = "dodar-pack 1";
constexpr size_t kLongestName = 40;

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Without the cast, a signed char would make the bytes of UTF-8 letters negative, and they
    // would count as below 32. A tab inside a text does count as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
  });
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

/// The fields a case (or, before the first, a proof) may give.
bool isCaseField(std::string_view key) {
  constexpr std::string_view kFields[] = {"case",  "world",  "final",      "robot", "left", "right",
                                          "error", "points", "visibility", "prove", "model"};
  // Only the spelling of the key is judged here, not its place or value.
  if (std::find(std::begin(kFields), std::end(kFields), key) != std::end(kFields)) return true;
  // "final from N"
  return key.starts_with("final") && trimmed(key.substr(5)).starts_with("from");
}

// Holds the state of one pass over one text, so a reader serves for a single read(), which moves
// the pack out at its end. Methods report a mistake through fail() and return; callers look at
// failure_ before going on.
class PackReader {
 public:
  explicit PackReader(std::string_view text)
      : text_(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text) {}

  std::variant<ExercisePack, PackError> read() {
    for (size_t at = 0; at < text_.size() && !failure_;) {
      size_t end = text_.find('\n', at);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view line = text_.substr(at, end - at);
      if (line.ends_with('\r')) line.remove_suffix(1);
      ++line_;
      readLine(line);
      at = end + 1;
    }
    // No "exercise:" line follows the last exercise, so it is closed here; otherwise it would be
    // neither checked nor added.
    if (!failure_) finishExercise();
    if (!failure_ && !begun_) fail(1, "the file is empty: a pack begins with \"dodar-pack 1\"");
    if (!failure_ && pack_.exercises.empty()) {
      fail(std::max(line_, 1), "the pack holds no exercise: each starts with \"exercise: NAME\"");
    }
    if (failure_) return *failure_;
    return std::move(pack_);
  }

 private:
  void fail(int line, std::string message) {
    // The first failure is kept and later ones are dropped.
    if (!failure_) failure_ = PackError{line, std::move(message)};
  }
  void fail(std::string message) { fail(line_, std::move(message)); }

  void readLine(std::string_view line) {
    const std::string_view content = trimmed(line);
    // Tested before comments and fields, so a program's line may hold "#" or ":" freely. One blank
    // after the bar is dropped and the rest is indentation: "|   go" gives "  go".
    if (inStarter_ && content.starts_with('|')) {
      std::string_view program = content.substr(1);
      if (program.starts_with(' ')) program.remove_prefix(1);
      exercise_.starter.append(program).push_back('\n');
      return;
    }
    // Any line without a bar ends the starter, even a blank one or a comment; a "|" line after it
    // is then refused below.
    inStarter_ = false;
    if (content.empty() || content.front() == '#') return;
    if (!begun_) {
      begun_ = true;
      if (content != kVersionLine) {
        if (content.starts_with("dodar-pack ")) {
          return fail("this pack is of version " + quoted(trimmed(content.substr(11))) +
                      "; this dodar reads packs of version 1 (\"dodar-pack 1\")");
        }
        return fail("a pack begins with the line \"dodar-pack 1\"; found " + quoted(content));
      }
      return;
    }
    if (content.starts_with('|')) {
      return fail("a program's line (\"|\") outside a starter: put \"starter:\" before it");
    }
    // The first colon divides the line, so a value may hold colons of its own.
    const size_t colon = content.find(':');
    if (colon == std::string_view::npos) {
      return fail("expected a field such as \"task: Move the robot one cell.\", found " +
                  quoted(content));
    }
    const std::string_view key = trimmed(content.substr(0, colon));
    const std::string_view value = trimmed(content.substr(colon + 1));
    if (key == "exercise") return startExercise(value);
    // No exercise is open only before the first "exercise:", since closing one later is followed
    // by opening another or by a failure.
    if (!open_) return readPackField(key, value);
    readExerciseField(key, value, content);
  }

  void readPackField(std::string_view key, std::string_view value) {
    if (key != "title") {
      return fail(std::string(1, '"').append(key).append(
          ":\" before the first \"exercise:\"; before it a pack gives only its \"title:\""));
    }
    // An empty title is refused below, so a title that is not empty means one was already given.
    if (!pack_.title.empty()) return fail("a second \"title:\" of the pack");
    if (!checkText("the pack's title", value)) return;
    pack_.title = std::string(value);
  }

  void startExercise(std::string_view name) {
    // The previous exercise is closed before the new name is looked at, so its mistakes are told
    // first and it is counted in the limit below.
    finishExercise();
    if (failure_) return;
    if (name.empty()) return fail("\"exercise:\" without a name");
    if (name.size() > kLongestName || !std::all_of(name.begin(), name.end(), isNameCharacter)) {
      return fail("the exercise's name " + quoted(name) +
                  " must be at most 40 letters, digits, \"-\" and \"_\"");
    }
    if (const auto seen = firstLines_.find(std::string(name)); seen != firstLines_.end()) {
      return fail("a second exercise " + quoted(name) + " (the first is on line " +
                  std::to_string(seen->second) + ")");
    }
    if (pack_.exercises.size() == kMostExercises) {
      return fail("a pack holds at most " + std::to_string(kMostExercises) + " exercises");
    }
    firstLines_.emplace(name, line_);
    // Starts afresh, because the previous exercise was moved into the pack and its strings and
    // lists can't be relied on to be empty.
    exercise_ = Exercise{};
    exercise_.name = std::string(name);
    exercise_.line = line_;
    // The exercise's cases begin where it does, with a cases file's
    // version line in place of its "exercise:".
    exercise_.casesText = "dodar-cases 2\n";
    // Counts the version line just written, which stands for the "exercise:" line.
    casesLines_ = 1;
    hasCase_ = false;
    hasStarter_ = false;
    open_ = true;
  }

  void readExerciseField(std::string_view key, std::string_view value, std::string_view content) {
    const bool own = key == "title" || key == "task" || key == "starter" || key == "try" ||
                     key == "hint";
    if (own && hasCase_) {
      return fail(std::string(1, '"').append(key).append(
          ":\" belongs before the exercise's first \"case:\""));
    }
    if (key == "title") {
      if (!exercise_.title.empty()) return fail("a second \"title:\" of the exercise");
      if (!checkText("the title", value)) return;
      exercise_.title = std::string(value);
      // The cases report shows it as the cases file's title.
      return keepForCases(content);
    }
    if (key == "task") {
      if (hasControlCharacter(value)) return fail("the task holds a control character");
      // Empty "task:" lines before any text are skipped. Later ones add just a line feed, so "A",
      // "" and "B" become "A\n\nB".
      if (!exercise_.task.empty() || !value.empty()) {
        if (!exercise_.task.empty()) exercise_.task.push_back('\n');
        exercise_.task.append(value);
      }
      return;
    }
    if (key == "starter") {
      // A flag is needed because a starter may have no lines, so its text can't tell whether it
      // was given.
      if (hasStarter_) return fail("a second \"starter:\" of the exercise");
      if (!value.empty()) {
        return fail("the starter's lines follow \"starter:\", each after a \"|\"");
      }
      hasStarter_ = true;
      inStarter_ = true;
      return;
    }
    if (key == "try") return readTry(value);
    if (key == "hint") {
      if (!checkText("the hint", value)) return;
      exercise_.hints.emplace_back(value);
      return;
    }
    if (!isCaseField(key)) {
      return fail("unknown field " + quoted(key) +
                  "; an exercise gives title, task, starter, try and hint, then its cases "
                  "with case, world, final, final from N, robot, left, right, error, points and "
                  "visibility, and before its first case prove and model");
    }
    if (key == "case") hasCase_ = true;
    keepForCases(content);
  }

  /// A line of the exercise's cases, at its own line of the pack.
  void keepForCases(std::string_view content) {
    const int wanted = line_ - exercise_.line + 1;
    exercise_.casesText.append(static_cast<size_t>(wanted - casesLines_ - 1), '\n');
    exercise_.casesText.append(content).push_back('\n');
    casesLines_ = wanted;
  }

  bool checkText(std::string_view what, std::string_view value) {
    if (value.empty()) {
      fail(std::string(what).append(" is empty"));
      return false;
    }
    if (hasControlCharacter(value)) {
      fail(std::string(what).append(" holds a control character"));
      return false;
    }
    return true;
  }

  /// A world to try, as a case's "world:" gives it: checked by the cases
  /// file's reader as one case's world.
  void readTry(std::string_view value) {
    // The value comes from a single line, so it holds no line feed and can't add fields to this
    // made-up case.
    const std::string asCase =
        "case: try\nworld: " + std::string(value) + "\nerror: endless-loop\n";
    const std::variant<std::vector<TestCase>, CasesFileError> read = parseCases(asCase);
    if (const CasesFileError* error = std::get_if<CasesFileError>(&read)) {
      // The error's line belongs to the made-up case, so only its message is used and the failure
      // falls on the "try:" line.
      return fail("the world to try: " + error->message);
    }
    exercise_.tries.emplace_back(value);
  }

  void finishExercise() {
    if (!open_) return;
    // Cleared first, so an exercise is closed once, whether or not it passes the checks.
    open_ = false;
    const std::string name = quoted(exercise_.name);
    if (exercise_.title.empty())
      return fail(exercise_.line, "exercise " + name + " has no \"title:\"");
    // A task that isn't empty starts with a line of text, so removing its trailing line feeds
    // below can't empty it.
    if (exercise_.task.empty())
      return fail(exercise_.line, "exercise " + name + " has no \"task:\"");
    if (!hasCase_) {
      return fail(exercise_.line, "exercise " + name +
                                      " has no case: its cases decide whether a program solves it");
    }
    while (exercise_.task.ends_with('\n')) exercise_.task.pop_back();
    const std::variant<CasesFile, CasesFileError> cases = CasesFile::check(exercise_.casesText);
    if (const CasesFileError* error = std::get_if<CasesFileError>(&cases)) {
      return fail(error->line + exercise_.line - 1, error->message);
    }
    pack_.exercises.push_back(std::move(exercise_));
  }

  // A view, so the caller's text must outlive the reader; what goes into the pack is copied into
  // strings.
  std::string_view text_;
  int line_ = 0;
  bool begun_ = false;
  ExercisePack pack_;
  Exercise exercise_;
  bool open_ = false;
  bool inStarter_ = false;
  bool hasStarter_ = false;
  bool hasCase_ = false;
  /// How many lines the exercise's cases text has.
  int casesLines_ = 0;
  // The line of each exercise's "exercise:" by name, to refuse a repeated name and say where it
  // first stood.
  std::unordered_map<std::string, int> firstLines_;
  std::optional<PackError> failure_;
};

}  // namespace

// The pointer leads into the exercises vector, so it holds only while the pack lives and that
// vector is unchanged.
const Exercise* ExercisePack::find(std::string_view name) const {
  for (const Exercise& exercise : exercises) {
    if (exercise.name == name) return &exercise;
  }
  return nullptr;
}

std::string ExercisePack::names() const {
  std::string list;
  for (size_t i = 0; i < exercises.size(); ++i) {
    // The last name is joined by " and ", earlier ones by commas: two names give "a and b", one
    // stands alone, and no exercises give an empty string.
    if (i > 0) list += i + 1 == exercises.size() ? " and " : ", ";
    list += exercises[i].name;
  }
  return list;
}

bool isExercisePack(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimmed(text.substr(at, end - at));
    // The first line that is neither blank nor a comment decides. Any version number passes, so a
    // pack of another version still reaches the reader, which names that version in its message.
    if (!line.empty() && line.front() != '#') return line.starts_with("dodar-pack ");
    at = end + 1;
  }
  return false;
}

std::variant<ExercisePack, PackError> readExercisePack(std::string_view text) {
  return PackReader(text).read();
}

}  // namespace dodar
