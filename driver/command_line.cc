// Command-line parsing. The output option's name may be shortened to any
// prefix of "output", so it is written out in the parser and the usage text
// rather than kept as data. Every other option is matched by its whole
// name: "--help" and "--version" only ask for a text; "--run", "--check",
// "--test", "--make-cases" and "--lsp" for another action than compiling;
// "--format", "--playground", "--exercise", "--max-calls", "--world",
// "--trace", "--hints" and "--follow-links" qualify an action.
#include "driver/command_line.h"

#include <charconv>
#include <string>
#include <string_view>

namespace dodar {

namespace {

constexpr std::string_view kOutputLong = "output";

// The value of an option that takes it from the next argument: consumes that
// argument into `values`, or records the option as malformed when there is
// none.
void takeNextAsValue(const std::vector<std::string>& arguments, size_t& index,
                     const std::string& option, std::vector<std::string>& values,
                     ParsedArguments& parsed) {
  if (index + 1 < arguments.size()) {
    values.push_back(arguments[++index]);
  } else {
    parsed.errors.push_back(option);
  }
}

// The options with a value that are matched by their whole name.
std::vector<std::string>* wholeNamedValues(std::string_view name, ParsedArguments& parsed) {
  if (name == "test") return &parsed.tests;
  if (name == "format") return &parsed.formats;
  if (name == "max-calls") return &parsed.maxCalls;
  if (name == "world") return &parsed.worlds;
  if (name == "prove") return &parsed.proves;
  if (name == "model") return &parsed.models;
  if (name == "trace") return &parsed.traces;
  if (name == "playground") return &parsed.playgrounds;
  if (name == "exercise") return &parsed.exercises;
  return nullptr;
}

// "--NAME" or "--NAME=VALUE". NAME selects the output option when it is a
// prefix of "output"; with a single long option the exact match and the
// prefix match coincide, and the empty NAME is a prefix too.
void parseLongOption(const std::vector<std::string>& arguments, size_t& index,
                     ParsedArguments& parsed) {
  const std::string& argument = arguments[index];
  const std::string_view body = std::string_view(argument).substr(2);
  const size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  if (std::vector<std::string>* values = wholeNamedValues(name, parsed)) {
    if (equals != std::string_view::npos) {
      values->emplace_back(body.substr(equals + 1));
    } else {
      takeNextAsValue(arguments, index, argument, *values, parsed);
    }
    return;
  }
  if (!kOutputLong.starts_with(name)) {
    parsed.unrecognised.push_back(argument);
    return;
  }
  if (equals != std::string_view::npos) {
    parsed.outputs.emplace_back(body.substr(equals + 1));
  } else {
    takeNextAsValue(arguments, index, argument, parsed.outputs, parsed);
  }
}

// "-o", "-oVALUE" or any other "-X...": only the second character selects the
// option.
void parseShortOption(const std::vector<std::string>& arguments, size_t& index,
                      ParsedArguments& parsed) {
  const std::string& argument = arguments[index];
  if (argument[1] != 'o') {
    parsed.unrecognised.push_back(argument);
    return;
  }
  if (argument.size() > 2) {
    parsed.outputs.push_back(argument.substr(2));
  } else {
    takeNextAsValue(arguments, index, argument, parsed.outputs, parsed);
  }
}

// A call limit: a whole number from 1, in decimal digits.
std::optional<unsigned long long> callLimit(const std::string& text) {
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long long value = std::stoull(text);
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (argument == "--") {
      parsed.files.insert(parsed.files.end(), arguments.begin() + index + 1, arguments.end());
      break;
    }
    if (argument == "--help" || argument == "-h") {
      parsed.help = true;
    } else if (argument == "--version") {
      parsed.version = true;
    } else if (argument == "--run") {
      parsed.run = true;
    } else if (argument == "--check") {
      parsed.check = true;
    } else if (argument == "--make-cases") {
      parsed.makeCases = true;
    } else if (argument == "--hints") {
      parsed.hints = true;
    } else if (argument == "--lsp") {
      parsed.lsp = true;
    } else if (argument == "--follow-links") {
      parsed.followLinks = true;
    } else if (argument == "--compare-robot") {
      parsed.compareRobot = true;
    } else if (argument.starts_with("--")) {
      parseLongOption(arguments, index, parsed);
    } else if (argument.size() >= 2 && argument[0] == '-') {
      parseShortOption(arguments, index, parsed);
    } else {
      parsed.files.push_back(argument);
    }
  }
  return parsed;
}

std::optional<Invocation> acceptArguments(const ParsedArguments& parsed) {
  if (!parsed.unrecognised.empty() || !parsed.errors.empty() || parsed.outputs.size() > 1 ||
      parsed.tests.size() > 1 || parsed.formats.size() > 1 || parsed.maxCalls.size() > 1 ||
      parsed.worlds.size() > 1 || parsed.proves.size() > 1 || parsed.models.size() > 1 ||
      parsed.traces.size() > 1 || parsed.playgrounds.size() > 1 || parsed.exercises.size() > 1) {
    return std::nullopt;
  }
  const bool test = !parsed.tests.empty();
  const bool prove = !parsed.proves.empty();
  if (parsed.run + parsed.check + parsed.makeCases + test + prove + parsed.lsp > 1) {
    return std::nullopt;
  }
  Invocation invocation;
  // The language server reads its documents from the client, and takes
  // nothing else.
  if (parsed.lsp) {
    if (!parsed.files.empty() || !parsed.outputs.empty() || !parsed.formats.empty() ||
        !parsed.maxCalls.empty() || !parsed.worlds.empty() || parsed.hints || parsed.followLinks ||
        !parsed.models.empty() || parsed.compareRobot || !parsed.traces.empty() ||
        !parsed.playgrounds.empty() || !parsed.exercises.empty()) {
      return std::nullopt;
    }
    invocation.action = Action::kLsp;
    return invocation;
  }
  invocation.action = parsed.run              ? Action::kRun
                      : parsed.check          ? Action::kCheck
                      : parsed.makeCases      ? Action::kMakeCases
                      : prove                 ? Action::kProve
                      : !test                 ? Action::kCompile
                      : parsed.worlds.empty() ? Action::kTest
                                              : Action::kCaseWorld;
  const Action action = invocation.action;
  // Only a compile writes an executable; only a check on cases reports in
  // a format; only the actions that run a program take a call limit.
  if (!parsed.outputs.empty() && action != Action::kCompile) return std::nullopt;
  if (!parsed.formats.empty() && action != Action::kTest) return std::nullopt;
  if (!parsed.worlds.empty() && !test) return std::nullopt;
  if (parsed.hints && action != Action::kCompile && action != Action::kCheck &&
      action != Action::kRun && action != Action::kMakeCases) {
    return std::nullopt;
  }
  invocation.hints = parsed.hints;
  if (parsed.followLinks && action != Action::kTest && action != Action::kProve) {
    return std::nullopt;
  }
  invocation.followLinks = parsed.followLinks;
  if (!parsed.maxCalls.empty() && action != Action::kRun && action != Action::kTest &&
      action != Action::kMakeCases && action != Action::kProve) {
    return std::nullopt;
  }
  if ((!parsed.models.empty() || parsed.compareRobot) && action != Action::kProve) {
    return std::nullopt;
  }
  if (parsed.compareRobot && parsed.models.empty()) return std::nullopt;
  // Only a run has a trace, and it goes to a file that has a name.
  if (!parsed.traces.empty()) {
    if (action != Action::kRun || parsed.traces.front().empty()) return std::nullopt;
    invocation.traceFile = parsed.traces.front();
  }
  if (action == Action::kTest || action == Action::kProve) {
    if (parsed.files.empty()) return std::nullopt;
    invocation.programs = parsed.files;
  } else if (action == Action::kCaseWorld) {
    if (!parsed.files.empty()) return std::nullopt;
    invocation.world = parsed.worlds.front();
  } else {
    if (parsed.files.size() != 1) return std::nullopt;
    invocation.file = parsed.files.front();
  }
  if (test) invocation.casesFile = parsed.tests.front();
  // An exercise of a pack is named where a pack is read: by --test.
  if (!parsed.exercises.empty()) {
    if (!test || parsed.exercises.front().empty()) return std::nullopt;
    invocation.exercise = parsed.exercises.front();
  }
  if (!parsed.outputs.empty()) invocation.output = parsed.outputs.front();
  if (!parsed.formats.empty()) {
    const std::string& format = parsed.formats.front();
    if (format != "text" && format != "json" && format != "junit" && format != "html" &&
        format != "gradescope" && format != "prairielearn") {
      return std::nullopt;
    }
    invocation.format = format;
  }
  // Only the page has links to the playground.
  if (!parsed.playgrounds.empty()) {
    if (invocation.format != "html" || parsed.playgrounds.front().empty()) return std::nullopt;
    invocation.playground = parsed.playgrounds.front();
  }
  if (!parsed.maxCalls.empty()) {
    const std::optional<unsigned long long> limit = callLimit(parsed.maxCalls.front());
    if (!limit) return std::nullopt;
    invocation.maxCalls = *limit;
  }
  if (prove) {
    // A whole number; one out of the proof's range is refused by the proof,
    // which can say why.
    const std::string& cells = parsed.proves.front();
    int value = 0;
    const auto [end, error] = std::from_chars(cells.data(), cells.data() + cells.size(), value);
    if (cells.empty() || error != std::errc() || end != cells.data() + cells.size()) {
      return std::nullopt;
    }
    invocation.proveCells = value;
    if (!parsed.models.empty()) invocation.model = parsed.models.front();
    invocation.compareRobot = parsed.compareRobot;
  }
  return invocation;
}

const std::string& usageText() {
  static const std::string text =
      "Usage: dodar FILE.kog [OPTIONS]\n"
      "       dodar --lsp\n"
      "  -o FILE  --output=FILE  Executable file to generate\n"
      "           --run          Run the program on standard input, without gcc\n"
      "           --check        Only check the program\n"
      "           --test=CASES   Check FILE.kog, and any further files, on the cases of CASES\n"
      "           --format=F     With --test: report as text, json, junit, html, gradescope or prairielearn\n"
      "           --playground=URL With --format=html: open failures in the playground page at URL\n"
      "           --exercise=NAME With --test of a pack: check on that exercise's cases\n"
      "           --world=NAME   With --test and no file: print that case's world\n"
      "           --make-cases   Write cases for the worlds on standard input\n"
      "           --prove=N      Check FILE.kog, and any further files, on every world of 1 to N cells\n"
      "           --model=MODEL  With --prove: compare each run with MODEL's\n"
      "           --compare-robot With --model: compare the robot and its grippers too\n"
      "           --max-calls=N  Stop a run after N calls (--test: 100000000)\n"
      "           --trace=FILE   With --run: write the step trace to FILE, for the playground\n"
      "           --hints        After each report, a hint on what to do about it\n"
      "           --follow-links With --test: read programs that are symbolic links too\n"
      "           --lsp          Serve editors as a language server on standard input\n";
  return text;
}

const std::string& helpText() {
  // The usage's lines first, as a refused command line prints them, then
  // the two options that only ask for a text, and one example for each way
  // of running dodar.
  static const std::string text =
      usageText() +
      "  -h       --help         Print this text\n"
      "           --version      Print dodar's version\n"
      "\n"
      "Examples:\n"
      "  dodar robot.kog                     Compile robot.kog into the simulator robot (with gcc)\n"
      "  dodar robot.kog --run < worlds.txt  Run robot.kog at once on the worlds of worlds.txt\n"
      "  dodar robot.kog --check --hints     Check robot.kog, with a hint after each report\n"
      "  dodar --test=cases.txt a.kog b.kog  Check each program on the cases of cases.txt\n"
      "  dodar --prove=5 robot.kog           Check robot.kog on every world of 1 to 5 cells\n"
      "  dodar --lsp                         Serve an editor as its language server\n"
      "\n"
      "See man dodar.\n";
  return text;
}

const std::string& versionText() {
  // The version is the project's, handed over by the build.
  static const std::string text = "dodar " DODAR_VERSION "\n";
  return text;
}

}  // namespace dodar
