// The fast path for correct programs must never change a result: on any
// input, parsing gives exactly what the exact rules alone give, tree and
// positions or error report.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <variant>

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
    "state", "main", "walk", "call", "then", "else", "return", "true", "false", "{", "}", ";",
    " ", "\n", "\t", "  ", "/* c */", "// c\n", "/*", "*/", "//", "/", "x1", "_", "\xe9", "\xa0",
    "\r\n", "statex", "callx", "1", "%", "\0", "\"", "\\",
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

}  // namespace
}  // namespace dodar
