// Command-line parsing. The output option is the only one with a value, so
// the option table is written out in the parser and the usage text rather
// than kept as data. "--help" and "--version" only ask for a text, and
// "--run", "--check" and "--lsp" for another action than compiling; they are matched
// whole, so that every prefix of "--output" still names the output option.
#include "driver/command_line.h"

#include <string_view>

namespace dodar {

namespace {

constexpr std::string_view kOutputLong = "output";

// The value of an option that takes it from the next argument: consumes that
// argument, or records the option as malformed when there is none.
void takeNextAsValue(const std::vector<std::string>& arguments, size_t& index,
                     const std::string& option, ParsedArguments& parsed) {
  if (index + 1 < arguments.size()) {
    parsed.outputs.push_back(arguments[++index]);
  } else {
    parsed.errors.push_back(option);
  }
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
  if (!kOutputLong.starts_with(name)) {
    parsed.unrecognised.push_back(argument);
    return;
  }
  if (equals != std::string_view::npos) {
    parsed.outputs.emplace_back(body.substr(equals + 1));
  } else {
    takeNextAsValue(arguments, index, argument, parsed);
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
    takeNextAsValue(arguments, index, argument, parsed);
  }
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
    } else if (argument == "--lsp") {
      parsed.lsp = true;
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
  // The language server reads its documents from the client.
  if (parsed.lsp) {
    if (!parsed.files.empty() || !parsed.outputs.empty() || !parsed.unrecognised.empty() ||
        !parsed.errors.empty() || parsed.run || parsed.check) {
      return std::nullopt;
    }
    return Invocation{Action::kLsp, {}, std::nullopt};
  }
  if (parsed.outputs.size() > 1 || parsed.files.size() != 1 || !parsed.unrecognised.empty() ||
      !parsed.errors.empty()) {
    return std::nullopt;
  }
  // Running or checking writes no executable, so an output makes no sense.
  if ((parsed.run && parsed.check) || ((parsed.run || parsed.check) && !parsed.outputs.empty())) {
    return std::nullopt;
  }
  Invocation invocation;
  invocation.action = parsed.run ? Action::kRun : parsed.check ? Action::kCheck : Action::kCompile;
  invocation.file = parsed.files.front();
  if (!parsed.outputs.empty()) invocation.output = parsed.outputs.front();
  return invocation;
}

const std::string& usageText() {
  static const std::string text =
      "Usage: dodar FILE.kog [OPTIONS]\n"
      "       dodar --lsp\n"
      "  -o FILE  --output=FILE  Executable file to generate\n"
      "           --run          Run the program on standard input, without gcc\n"
      "           --check        Only check the program\n"
      "           --lsp          Serve editors as a language server on standard input\n";
  return text;
}

const std::string& versionText() {
  // The version is the project's, handed over by the build.
  static const std::string text = "dodar " DODAR_VERSION "\n";
  return text;
}

}  // namespace dodar
