// The fast path for correct programs must never change a result: on any
// input, parsing gives exactly what the exact rules alone give, tree and
// positions or error report.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "frontend/fast_path.h"
#include "frontend/parser.h"

namespace dodar {
namespace {

const std::string kName = "f.kog";

/// The result as text: every node with its position, or the error report.
std::string describe(const std::variant<Program, ParseError>& result) {
  if (const auto* error = std::get_if<ParseError>(&result)) return formatReport(*error);
  const NodeList& nodes = std::get<Program>(result).nodes();
  std::string out;
  for (const Node& node : nodes) {
    out += std::to_string(node.line) + ":" + std::to_string(node.column);
    switch (node.kind) {
      case NodeKind::State: out += " state " + std::string(node.name()) + " {"; break;
      case NodeKind::Call: out += " call " + std::string(node.name()) + ";"; break;
      case NodeKind::Return: out += node.value ? " return true;" : " return false;"; break;
      case NodeKind::Then: out += " then {"; break;
      case NodeKind::Else: out += "} else {"; break;
      case NodeKind::EndIf: out += "}"; break;
      case NodeKind::EndState: out += "}\n"; break;
    }
  }
  return out;
}

void expectSameResult(const std::string& source) {
  EXPECT_EQ(describe(parseProgram(kName, source)), describe(parseProgramExactly(kName, source)))
      << "source: " << source;
}

// Pieces that programs are made of, and pieces that break them.
const char* const kPieces[] = {
    "state",  "main",  "walk", "call", "then", "else", "return", "true",    "false",
    "{",      "}",     ";",    " ",    "\n",   "\t",   "  ",     "/* c */", "// c\n",
    "/*",     "*/",    "//",   "/",    "x1",   "_",    "\xe9",   "\xa0",    "\r\n",
    "statex", "callx", "1",    "%",    "\0",   "\"",   "\\",
};

std::string validProgram(std::mt19937& random, int depth) {
  std::string source;
  const int declarations = random() % 3;
  for (int d = 0; d < declarations; ++d) {
    source += "state s" + std::to_string(d) + " {";
    std::function<void(int)> block = [&](int level) {
      const int statements = random() % 4;
      for (int i = 0; i < statements; ++i) {
        switch (random() % 4) {
          case 0: source += " call a;"; break;
          case 1: source += random() % 2 ? " return true ;" : "\treturn false;"; break;
          default:
            if (level >= depth) break;
            source += " then {";
            block(level + 1);
            source += "}";
            if (random() % 2) {
              source += " else {";
              block(level + 1);
              source += "}";
            }
        }
      }
    };
    block(0);
    source += "}\n";
  }
  return source;
}

TEST(FastPath, AgreesWithTheExactRulesOnValidAndBrokenPrograms) {
  std::mt19937 random(20261213);
  for (int round = 0; round < 20000; ++round) {
    std::string source = validProgram(random, 3);
    const int edits = random() % 3;
    for (int e = 0; e < edits; ++e) {
      const size_t at = source.empty() ? 0 : random() % (source.size() + 1);
      if (random() % 2 && !source.empty() && at < source.size()) {
        source.erase(at, 1 + random() % 4);
      } else {
        const char* piece = kPieces[random() % std::size(kPieces)];
        source.insert(at, piece[0] == '\0' ? std::string(1, '\0') : std::string(piece));
      }
    }
    expectSameResult(source);
    if (HasFailure()) return;
  }
}

TEST(FastPath, AgreesOnRandomTokenSoup) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    const int length = random() % 24;
    for (int i = 0; i < length; ++i) {
      const char* piece = kPieces[random() % std::size(kPieces)];
      source += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
    }
    expectSameResult(source);
    if (HasFailure()) return;
  }
}

// Where the fast path gives up inside a body, the exact parser takes over at
// the statement that failed, not at its declaration: a mistake costs only the
// text before it. "@" marks where it must take over, "^" the "{" whose record
// it needs when the innermost block has no statement yet.
TEST(FastPath, HandsOverAtTheStatementThatFailed) {
  using enum BlockKind;
  struct Case {
    std::string marked;
    std::vector<BlockKind> open;
  };
  const Case cases[] = {
      {"state a ^{ @call", {kBody}},
      {"state a { call b; @call c }", {kBody}},
      {"state a { call b; then ^{ @return maybe; } }", {kBody, kThenBranch}},
      {"state a { then { call b; } else ^{ @return; }", {kBody, kElseBranch}},
      {"state a { then { call b; @} else } }", {kBody, kThenBranch}},
      {"state a { then { then { call b; } @} /* open", {kBody, kThenBranch}},
      {"state a { return true; }\nstate b {\n\tcall c; then {\n return true; }\n@then }", {kBody}},
  };
  for (const Case& c : cases) {
    std::string text = c.marked;
    const size_t brace = text.find('^');
    if (brace != std::string::npos) text.erase(brace, 1);
    const size_t at = text.find('@');
    text.erase(at, 1);
    const FastParse fast = parseFast(kName, text);
    EXPECT_FALSE(fast.complete) << c.marked;
    EXPECT_EQ(fast.resumeOffset, at) << c.marked;
    EXPECT_EQ(fast.openBlocks, c.open) << c.marked;
    EXPECT_EQ(fast.innermostEmpty, brace != std::string::npos) << c.marked;
    if (brace != std::string::npos) {
      EXPECT_EQ(fast.braceOffset, brace) << c.marked;
    }
    expectSameResult(text);
  }
}

}  // namespace
}  // namespace dodar
