// The command line of dodar: splitting the arguments into options, file
// arguments and refused options, deciding whether the line is accepted, the
// usage text printed when it is not or when it is asked for, and the version
// line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dodar {

/// The arguments sorted by role, each list in command-line order.
struct ParsedArguments {
  /// The value of every occurrence of the output option.
  std::vector<std::string> outputs;
  /// The arguments that are not options.
  std::vector<std::string> files;
  /// Options that name no known option, as written ("-x", "--verbose").
  std::vector<std::string> unrecognised;
  /// Known options used wrongly (the output option without its value).
  std::vector<std::string> errors;
  /// "--help" or "-h" was given: the usage is asked for, whatever else the
  /// line holds.
  bool help = false;
  /// "--version" was given: the version line is asked for, unless the usage
  /// is.
  bool version = false;
  /// "--run", "--check" and "--lsp" were given.
  bool run = false;
  bool check = false;
  bool lsp = false;
};

/// Sorts the arguments (without the program name) by role. "--" ends the
/// options; "--NAME[=VALUE]" with NAME a prefix of "output" and "-o[VALUE]"
/// give the output option, whose value may begin with "-"; "--help", "-h",
/// "--version", "--run", "--check" and "--lsp" are matched whole; "-" alone and the
/// empty argument are file arguments.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

/// What an accepted command line asks for: to compile the program, to run
/// it without gcc, only to check it, or to serve the language server
/// protocol.
enum class Action { kCompile, kRun, kCheck, kLsp };

struct Invocation {
  Action action = Action::kCompile;
  /// The single file argument, as written (empty for the language server).
  std::string file;
  /// The value of the output option, when it was given.
  std::optional<std::string> output;
};

/// The invocation when exactly one file, at most one output option and
/// nothing unrecognised or malformed was given, and "--run" or "--check",
/// if given, stands with neither the other nor the output option; or when
/// "--lsp" stands alone; nothing otherwise.
std::optional<Invocation> acceptArguments(const ParsedArguments& parsed);

/// The lines printed for a command line that is not accepted, and for
/// "--help".
const std::string& usageText();

/// The line printed for "--version": "dodar" and the version of the build.
const std::string& versionText();

}  // namespace dodar
