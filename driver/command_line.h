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
  /// "--run", "--check" and "--make-cases" were given.
  bool run = false;
  bool check = false;
  bool makeCases = false;
  /// "--hints" was given.
  bool hints = false;
  /// "--lsp" was given.
  bool lsp = false;
  /// "--follow-links" was given.
  bool followLinks = false;
  /// "--compare-robot" was given.
  bool compareRobot = false;
  /// The values of "--test", "--format", "--max-calls" and "--world".
  std::vector<std::string> tests;
  std::vector<std::string> formats;
  std::vector<std::string> maxCalls;
  std::vector<std::string> worlds;
  /// The values of "--prove" and "--model".
  std::vector<std::string> proves;
  std::vector<std::string> models;
  std::vector<std::string> traces;
  /// The values of "--playground" and "--exercise".
  std::vector<std::string> playgrounds;
  std::vector<std::string> exercises;
};

/// Sorts the arguments (without the program name) by role. "--" ends the
/// options; "--NAME[=VALUE]" with NAME a prefix of "output" and "-o[VALUE]"
/// give the output option, whose value may begin with "-"; "--help", "-h",
/// "--version", "--run", "--check", "--make-cases", "--hints", "--lsp" and
/// "--follow-links" are
/// matched whole, and
/// so are "--test", "--format", "--max-calls", "--world", "--exercise" and
/// "--playground", whose value
/// follows "=" or is the next argument; "-" alone and the empty argument are
/// file arguments.
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

/// What an accepted command line asks for: to compile the program, to run
/// it without gcc, only to check it, to check programs on the cases of a
/// cases file, to print the world of one case, to make cases from a model
/// solution's runs, to prove programs on every small world, or to serve the
/// language server protocol.
enum class Action { kCompile, kRun, kCheck, kTest, kCaseWorld, kMakeCases, kProve, kLsp };

struct Invocation {
  Action action = Action::kCompile;
  /// The single file argument, as written (every action but kTest,
  /// kCaseWorld and kLsp).
  std::string file;
  /// The value of the output option, when it was given.
  std::optional<std::string> output;
  /// kTest and kProve: the programs, as written; kTest and kCaseWorld: the
  /// cases file.
  std::vector<std::string> programs;
  std::string casesFile;
  /// kTest and kCaseWorld: the exercise whose cases to take when the cases
  /// file is an exercise pack.
  std::optional<std::string> exercise;
  /// kCaseWorld: the case's name.
  std::string world;
  /// kTest: "text", "json", "junit", "html", "gradescope" or "prairielearn".
  std::string format = "text";
  /// kTest with the "html" format: the playground page that the report's
  /// links open, when given.
  std::optional<std::string> playground;
  /// kRun, kTest and kMakeCases: the most calls a run may make; 0 when not
  /// given.
  unsigned long long maxCalls = 0;
  /// kCompile, kCheck and kRun: a hint after each report.
  bool hints = false;
  /// kTest and kProve: a program file that is a symbolic link is read too,
  /// not refused.
  bool followLinks = false;
  /// kProve: the most cells of a world (any whole number; the proof refuses
  /// those out of its range), the model solution, when one is given, and
  /// whether the robot and its grippers must end as the model's do too.
  int proveCells = 0;
  std::optional<std::string> model;
  bool compareRobot = false;
  /// kRun: the file the run's step trace (and its standard error) goes to.
  std::optional<std::string> traceFile;
};

/// The invocation when the line asks for one action with what it needs and
/// nothing else: nothing unrecognised or malformed and no option twice;
/// exactly one file, except for "--test" (one or more programs, or none with
/// "--world"); the output option only for a compile, "--format",
/// "--exercise" (not empty) and "--world" only with "--test", "--playground" (not empty) only with
/// "--format=html", "--max-calls" (a whole number from 1) with
/// "--run", "--test" or "--make-cases", "--hints" with a compile, "--check"
/// or "--run"; or "--lsp" alone. Nothing otherwise.
std::optional<Invocation> acceptArguments(const ParsedArguments& parsed);

/// The lines printed for a command line that is not accepted.
const std::string& usageText();

/// The text printed for "--help" and "-h": the usage, the options that only
/// ask for a text, an example of each way of running dodar, and where the
/// manual is.
const std::string& helpText();

/// The line printed for "--version": "dodar" and the version of the build.
const std::string& versionText();

}  // namespace dodar
