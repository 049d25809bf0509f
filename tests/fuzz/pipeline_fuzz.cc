// Fuzz target for the compiler's in-process pipeline: arbitrary bytes go
// through the driver's `compile` with the real parser, checker and C
// generator, on a host stand-in that serves the bytes as the source file and
// records what would be written. Beside the sanitizers, it aborts on any
// broken invariant:
//
// - the parser's fast path and the exact rules give the same result, tree
//   with every position and name, or error report;
// - every reported position is a place in the input: one reached by
//   advancing from line 1, column 1 over some prefix of it;
// - a tree printed back as source parses into the same tree;
// - every checker error holds exactly one free-text message;
// - every state of an accepted program becomes a C identifier of ASCII
//   letters, digits and "_" that the simulator prelude does not use, so that
//   gcc can take the C text;
// - C is written and handed to gcc exactly when the checker accepts and
//   nothing around the files refuses it, the file is the rendered text and
//   that starts with the simulator prelude; gcc never sees a name beginning
//   with "-" or "@";
// - the exit status is 0 exactly when the program was compiled, and the
//   diagnostics are exactly the reports of the stages' errors.
//
// The input's byte sum also picks a scenario for the files around it: an
// executable name that begins with "-" or "@" (gcc must never see either
// first, and a C file named "@..." must not be written at all), or a link
// where the C file would go (refused with one report, nothing written, no
// gcc).
//
// Rendering costs the square of the nesting depth, so accepted programs
// nested deeper than kRenderDepthLimit go through the stages only.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "backend/codegen.h"
#include "checker/checker.h"
#include "driver/compilation.h"
#include "driver/gcc_command.h"
#include "frontend/parser.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "runtime/prelude.h"
#include "tests/backend/c_file_text.h"
#include "tests/backend/pretty.h"

namespace dodar {
namespace {

constexpr size_t kRenderDepthLimit = 100;
const std::string kSourceName = "fuzz.kog";

[[noreturn]] void violated(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "pipeline invariant violated: %.*s\n%.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) violated(what, detail);
}

/// Every position reachable by advancing over a prefix of the text, which
/// starts after a byte order mark (the parser skips one at the very start).
class ReachablePositions {
 public:
  explicit ReachablePositions(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    SourcePos pos(kSourceName);
    add(pos);
    for (char c : text) {
      pos = updatePosChar(pos, static_cast<unsigned char>(c));
      add(pos);
    }
  }

  void requireInside(const SourcePos& pos, std::string_view what) const {
    const bool inside = pos.sourceName() == kSourceName && set_.contains(key(pos));
    require(inside, what, showSourcePos(pos));
  }

 private:
  static uint64_t key(const SourcePos& pos) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(pos.line())) << 32) |
           static_cast<uint32_t>(pos.column());
  }
  void add(const SourcePos& pos) { set_.insert(key(pos)); }

  std::unordered_set<uint64_t> set_;
};

/// Every word of the prelude that could be a C identifier, macros included.
const std::unordered_set<std::string>& preludeIdentifiers() {
  static const std::unordered_set<std::string> words = [] {
    std::unordered_set<std::string> found;
    const std::string_view text = preludeText();
    auto isWordChar = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    size_t at = 0;
    while (at < text.size()) {
      size_t end = at;
      while (end < text.size() && isWordChar(text[end])) ++end;
      if (end > at) found.emplace(text.substr(at, end - at));
      at = end + 1;
    }
    return found;
  }();
  return words;
}

/// The C name of each declared state is an identifier of its own.
void requireCNamesOfStates(const Program& program) {
  const NodeList& nodes = program.nodes();
  for (const Node& declaration : nodes) {
    if (declaration.kind != NodeKind::State) continue;
    const std::string cName = mangledName(declaration.name());
    for (char c : cName) {
      const bool identifierChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '_';
      require(identifierChar, "an accepted state's C name is no C identifier", cName);
    }
    // The prelude declares and calls the function of main itself.
    if (declaration.name() == "main") continue;
    require(!preludeIdentifiers().contains(cName),
            "an accepted state's C name is taken by the prelude", cName);
  }
}

/// What a walk over a tree finds: its text form and how deep its then
/// statements nest.
struct TreeWalk {
  std::string text;
  size_t depth = 0;
};

/// The tree as source text, one token per word: with `withPositions` every
/// declaration and statement is preceded by its position, which makes it a
/// full description for comparing two trees.
TreeWalk walkTree(const Program& program, bool withPositions) {
  TreeWalk walk;
  size_t depth = 0;
  const NodeList& nodes = program.nodes();
  for (const Node& node : nodes) {
    if (withPositions && node.line != 0) {
      walk.text += '@' + std::to_string(node.line) + ':' + std::to_string(node.column) + ' ';
    }
    switch (node.kind) {
      case NodeKind::State:
        walk.text += "state " + std::string(node.name()) + " {\n";
        depth = 0;
        break;
      case NodeKind::Call: walk.text += "call " + std::string(node.name()) + " ;\n"; break;
      case NodeKind::Return:
        walk.text += node.value ? "return true ;\n" : "return false ;\n";
        break;
      case NodeKind::Then:
        walk.text += "then {\n";
        walk.depth = std::max(walk.depth, ++depth);
        break;
      case NodeKind::Else: walk.text += "} else {\n"; break;
      case NodeKind::EndIf:
        walk.text += "}\n";
        --depth;
        break;
      case NodeKind::EndState: walk.text += "}\n"; break;
    }
    walk.depth = std::max(walk.depth, depth);
  }
  return walk;
}

/// Each declaration and statement position lies in the input, and each name
/// is a view into it.
void requireTreeInInput(const Program& program, std::string_view text,
                        const ReachablePositions& reachable) {
  auto insideText = [&](std::string_view name) {
    return !name.empty() && name.data() >= text.data() &&
           name.data() + name.size() <= text.data() + text.size();
  };
  const NodeList& nodes = program.nodes();
  for (const Node& node : nodes) {
    switch (node.kind) {
      case NodeKind::State:
        reachable.requireInside(program.pos(node), "declaration position outside the input");
        require(insideText(node.name()), "declaration name not in the input");
        break;
      case NodeKind::Call:
        reachable.requireInside(program.pos(node), "statement position outside the input");
        require(insideText(node.name()), "called name not in the input");
        break;
      case NodeKind::Return:
      case NodeKind::Then:
        reachable.requireInside(program.pos(node), "statement position outside the input");
        break;
      default: break;
    }
  }
}

/// The result's full description: the tree with positions, or the report.
std::string describe(const std::variant<Program, ParseError>& result) {
  if (const auto* error = std::get_if<ParseError>(&result)) return "error " + formatReport(*error);
  return walkTree(std::get<Program>(result), true).text;
}

/// What stands around the source, picked by the input's byte sum.
struct Scenario {
  std::string executableName = "fuzz";
  bool cFileIsALink = false;
};

Scenario pickScenario(std::string_view input) {
  unsigned sum = 0;
  for (char c : input) sum += static_cast<unsigned char>(c);
  Scenario scenario;
  switch (sum % 16) {
    case 10: scenario.executableName = "@p"; break;
    case 11: scenario.executableName = "-p"; break;
    case 12: scenario.executableName = "@dir/p"; break;
    case 13: scenario.executableName = "-o"; break;
    case 14: scenario.cFileIsALink = true; break;
    default: break;
  }
  return scenario;
}

/// The host as the compilation sees it: the fuzz input is the source file,
/// writes are recorded, gcc always succeeds; a C file name that is a link
/// is refused as the host refuses it.
class FuzzPlatform final : public Platform {
 public:
  FuzzPlatform(std::string_view source, bool cFileIsALink)
      : source_(source), cFileIsALink_(cFileIsALink) {}

  std::variant<std::string, IoFailure> readFile(const std::string&) override {
    return std::string(source_);
  }
  std::variant<std::unique_ptr<OutputFile>, IoFailure> createFile(
      const std::string& path) override {
    require(!written, "the C file was created twice");
    require(!fileNamePart(path).starts_with('@'), "a C file named \"@...\" was created");
    if (cFileIsALink_) {
      refusedLink = true;
      return notAFileOfItsOwn(path, "is a symbolic link");
    }
    written.emplace();
    return std::make_unique<RecordedFile>(*this);
  }
  std::optional<IoFailure> deleteFile(const std::string&) override {
    require(written.has_value(), "a C file that was never written was deleted");
    deleted = true;
    return std::nullopt;
  }
  bool isSameExistingFile(const std::string&, const std::string&) override { return false; }
  std::variant<ProcessEnd, IoFailure> runProcess(const std::vector<std::string>& argv) override {
    require(closed, "gcc ran before the C file was written and closed");
    require(argv.size() == 8 && argv[2] == "-o", "gcc's argument vector changed shape");
    for (size_t k : {1, 3}) {
      require(!argv[k].starts_with('-') && !argv[k].starts_with('@'),
              "gcc was given a name that it reads as an option", argv[k]);
    }
    ranGcc = true;
    return ProcessEnd{};
  }
  void holdInterruptions() override {}
  int interruption() override { return 0; }
  void endByInterruption(int) override { violated("ended by an interruption that never came"); }

  std::optional<std::string> written;
  bool refusedLink = false;
  bool closed = false;
  bool deleted = false;
  bool ranGcc = false;

 private:
  class RecordedFile final : public OutputFile {
   public:
    explicit RecordedFile(FuzzPlatform& platform) : platform_(platform) {}
    std::optional<IoFailure> write(std::string_view piece) override {
      require(!platform_.closed, "the C file was written after it was closed");
      platform_.written->append(piece);
      return std::nullopt;
    }
    std::optional<IoFailure> close() override {
      require(!platform_.closed, "the C file was closed twice");
      platform_.closed = true;
      return std::nullopt;
    }

   private:
    FuzzPlatform& platform_;
  };

  std::string_view source_;
  bool cFileIsALink_;
};

int runPipeline(std::string_view input) {
  const Scenario scenario = pickScenario(input);
  const std::string text(input);

  // The stages one after the other, each with its own invariants; what they
  // give is what the whole compilation must then print and write.
  const ReachablePositions reachable(text);
  const std::variant<Program, ParseError> parsed = parseProgram(kSourceName, text);
  const std::string description = describe(parsed);
  require(description == describe(parseProgramExactly(kSourceName, text)),
          "the fast path and the exact rules disagree", description);
  std::string reports;
  bool accepted = false;
  size_t depth = 0;
  if (const auto* error = std::get_if<ParseError>(&parsed)) {
    reachable.requireInside(error->position(), "parse error position outside the input");
    require(!error->messages().empty(), "parse error without a message");
    reports = formatReport(*error);
  } else {
    const Program& program = std::get<Program>(parsed);
    requireTreeInInput(program, text, reachable);

    // Printed back as source, the tree must read as itself.
    const TreeWalk walk = walkTree(program, false);
    depth = walk.depth;
    const std::string again = walk.text;
    const std::variant<Program, ParseError> reparsed = parseProgram(kSourceName, again);
    require(std::holds_alternative<Program>(reparsed), "a printed tree does not parse", again);
    require(walkTree(std::get<Program>(reparsed), false).text == again,
            "a printed tree parses into another tree", again);

    const std::vector<ParseError> errors = checkProgram(kSourceName, program);
    for (const ParseError& error : errors) {
      reachable.requireInside(error.position(), "checker error position outside the input");
      require(kindInfo(error.kind()).stage == DiagnosticStage::Check,
              "a checker error of a kind that is not the checker's", formatReport(error));
      reports += formatReport(error);
    }
    accepted = errors.empty();
    if (accepted) requireCNamesOfStates(program);
  }
  std::string cText;
  if (accepted) {
    if (depth > kRenderDepthLimit) return 0;
    const Program& program = std::get<Program>(parsed);
    cText = test::renderCFile(kSourceName, program);
    require(cText.starts_with(preludeText()), "the C text does not start with the prelude");
    require(cText.size() == cFileSize(kSourceName, program),
            "the C text is not of its counted size");
    require(cFileSizeBound(kSourceName, program) >= cText.size(),
            "the C text is longer than its bound");
  }

  // The whole compilation, on the host stand-in.
  FuzzPlatform platform(input, scenario.cFileIsALink);
  std::ostringstream out;
  std::ostringstream diagnostics;
  const FileNames names = deriveFileNames(kSourceName, scenario.executableName);
  require(names.sourcePath == kSourceName, "the source path changed");
  const int status = compile(names, platform, out, diagnostics);

  require(diagnostics.str() == reports, "the diagnostics are not the stages' reports",
          diagnostics.str());
  // Each refusal of an accepted program is one line, before gcc and with
  // nothing written.
  std::string refusal;
  if (accepted && gccWouldReadOptionsFromAFile(names)) {
    refusal = names.cFileName +
              ": a C file name beginning with \"@\" would make gcc read options from a file\n";
  } else if (accepted && scenario.cFileIsALink) {
    refusal = names.cFileName + ": openFile: inappropriate type (is a symbolic link)\n";
  }
  require(out.str() == refusal, "the report is not the one expected", out.str());
  const bool compiled = accepted && refusal.empty();
  require(status == (compiled ? 0 : 1), "wrong exit status");
  require(platform.refusedLink ==
              (accepted && scenario.cFileIsALink && !gccWouldReadOptionsFromAFile(names)),
          "the C file name was not looked at exactly when it had to be");
  require(platform.written.has_value() == compiled && platform.closed == compiled &&
              platform.ranGcc == compiled && platform.deleted == compiled,
          "C was written or compiled other than exactly for an accepted program");
  require(!compiled || *platform.written == cText, "the C file is not the rendered C text");
  return 0;
}

}  // namespace
}  // namespace dodar

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return dodar::runPipeline(std::string_view(reinterpret_cast<const char*>(data), size));
}
