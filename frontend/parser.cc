// The grammar of ZEVAREV:
//
//   program     = blanks, declaration*, end of input
//   declaration = "state", name, block
//   block       = "{", statement*, "}"
//   statement   = "return", boolean, ";" | "call", name, ";"
//               | "then", block, ["else", block]
//
// Each element is composed from the parsing operations. Then statements nest
// to any depth, so the nesting is not parsed by recursion: a statement
// attempt stops right after the "{" that opens a then block, and the loop in
// `parseProgram` keeps the open blocks on a stack of its own. Its steps are
// combined by the same outcome rules as the operations, in a grouping that
// the rules make equivalent ("then", "{" then statements then "}" is
// ("then", "{") then statements then "}").
#include "frontend/parser.h"

#include <optional>
#include <utility>
#include <vector>

#include "frontend/fast_path.h"
#include "frontend/lexical_rules.h"
#include "frontend/parse_operations.h"

namespace dodar {

using namespace parsing;
using lexical::lexName;
using lexical::token;
using lexical::tokenOr;

namespace {

/// What one statement attempt reads: a whole return or call statement, or
/// "then {", the start of a then statement whose block follows.
struct StatementStart {
  enum Kind { kReturn, kCall, kThen } kind = kReturn;
  bool value = false;
  std::string_view name;
};

template <class T>
struct Located {
  SourcePos pos;
  T value;
};

/// Position, then X: X's value with the position of its first character.
template <class X>
auto located(X x) {
  return bind(position(), [x](const State& at) {
    return map(x, [pos = at.pos](const auto& value) {
      return Located<std::decay_t<decltype(value)>>{pos, value};
    });
  });
}

// boolean = "false" | "true"
const auto kBoolean = choice(map(token("false"), [](auto) { return false; }),
                             map(token("true"), [](auto) { return true; }));

// return statement = "return", boolean, ";"
const auto kReturn = map(
    then(token("return"), thenSkip(label(kBoolean, "boolean (true or false)"),
                                   tokenOr(";", "in return statement"))),
    [](bool value) { return StatementStart{StatementStart::kReturn, value, {}}; });

// call statement = "call", name, ";"
const auto kCall = map(then(token("call"),
                            thenSkip(choice(lexName, fail<std::string_view>("in call statement")),
                                     tokenOr(";", "in call statement"))),
                       [](std::string_view name) {
                         return StatementStart{StatementStart::kCall, false, name};
                       });

// then statement, up to its block's "{" = "then", "{"
const auto kThenOpen = map(then(token("then"), token("{")), [](auto) {
  return StatementStart{StatementStart::kThen, false, {}};
});

const auto kStatement = located(label(choice(kReturn, kCall, kThenOpen), "statement"));

// declaration, up to its block's "{" = "state", name, "{"
const auto kDeclarationOpen = located(label(
    then(token("state"),
         thenSkip(choice(lexName, fail<std::string_view>("in declaration")), token("{"))),
    "declaration"));

// else part, up to its block's "{" = ["else", "{"]; true when present
const auto kElseOpen =
    choice(map(then(token("else"), token("{")), [](auto) { return true; }), succeed(false));

/// A block whose "{" has been read and whose "}" has not.
struct OpenBlock {
  enum Kind { kBody, kThenBranch, kElseBranch } kind;
  SourcePos pos;           // of its declaration or then statement
  std::string_view name;   // of its declaration
  std::vector<L<Statement>> statements;  // the statements read so far
  Block thenBranch;                      // for an else branch, the finished then branch
};

class ProgramParser {
 public:
  /// A parser that starts at `resume`, after `declarations` were read: at
  /// the start of the text with none, or where a declaration is tried next.
  ProgramParser(std::string_view text, State resume, std::vector<L<StateDecl>> declarations,
                SyntaxArena arena)
      : in_{text}, at_(resume), declarations_(std::move(declarations)), arena_(std::move(arena)) {}

  std::variant<Program, ParseError> run() {
    Reply<Unit> blanks{false, true, {}, at_, Record(at_.pos)};
    if (declarations_.empty()) {
      blanks = lexical::skipBlanks(in_, at_);
      if (!blanks.ok) return blanks.record.toParseError();
      at_ = blanks.state;
    }
    for (;;) {
      auto declaration = kDeclarationOpen(in_, at_);
      if (!declaration.ok) {
        if (declaration.consumed) return declaration.record.toParseError();
        // The declaration list ends here; the input must end too.
        Reply<Unit> list{!declarations_.empty(), true, {}, at_, std::move(declaration.record)};
        Reply<Unit> upToList = declarations_.empty() ? sequenceOutcome(blanks, std::move(list))
                                                     : std::move(list);
        auto whole = sequenceOutcome(upToList, lexical::endOfInput(in_, at_));
        if (!whole.ok) return whole.record.toParseError();
        return Program(std::move(declarations_), std::move(arena_));
      }
      open(OpenBlock{OpenBlock::kBody, declaration.value.pos, declaration.value.value, {}, {}},
           declaration);
      if (auto error = parseBlocks()) return std::move(*error);
    }
  }

 private:
  template <class T>
  void open(OpenBlock block, const Reply<T>& opener) {
    blocks_.push_back(std::move(block));
    openRecord_ = opener.record;
    at_ = opener.state;
  }

  /// Reads statements until the block opened last, and every block opened
  /// inside it, is closed.
  std::optional<ParseError> parseBlocks() {
    while (!blocks_.empty()) {
      auto attempt = kStatement(in_, at_);
      if (attempt.ok) {
        const StatementStart& start = attempt.value.value;
        if (start.kind == StatementStart::kThen) {
          open(OpenBlock{OpenBlock::kThenBranch, attempt.value.pos, {}, {}, {}}, attempt);
          continue;
        }
        Statement statement{start.kind == StatementStart::kCall
                                ? Statement{SCall{start.name}}
                                : Statement{SReturn{start.value}}};
        blocks_.back().statements.push_back({attempt.value.pos, std::move(statement)});
        at_ = attempt.state;
        continue;
      }
      if (attempt.consumed) return attempt.record.toParseError();

      // The statement list ends here; "}" must follow. A block is only ever
      // closed right after its last statement was added, so an empty list
      // means that its "{" was the last thing read.
      const bool anyStatement = !blocks_.back().statements.empty();
      Reply<Unit> list{anyStatement, true, {}, at_, std::move(attempt.record)};
      Reply<Unit> opened{true, true, {}, at_, openRecord_};
      Reply<Unit> upToList = anyStatement ? std::move(list) : sequenceOutcome(opened, std::move(list));
      auto close = sequenceOutcome(upToList, lexical::lexToken("}", in_, at_));
      if (!close.ok) return close.record.toParseError();
      at_ = close.state;
      if (auto error = closeBlock()) return error;
    }
    return std::nullopt;
  }

  /// Hands the block just closed to the construct that opened it.
  std::optional<ParseError> closeBlock() {
    OpenBlock done = std::move(blocks_.back());
    blocks_.pop_back();
    const Block statements = arena_.block(done.statements);
    switch (done.kind) {
      case OpenBlock::kBody:
        declarations_.push_back({done.pos, StateDecl{done.name, statements}});
        return std::nullopt;
      case OpenBlock::kThenBranch: {
        auto elsePart = kElseOpen(in_, at_);
        if (!elsePart.ok) return elsePart.record.toParseError();
        if (elsePart.value) {
          open(OpenBlock{OpenBlock::kElseBranch, done.pos, {}, {}, statements},
               elsePart);
          return std::nullopt;
        }
        blocks_.back().statements.push_back(
            {done.pos, Statement{SIf{statements, {}}}});
        return std::nullopt;
      }
      case OpenBlock::kElseBranch:
        blocks_.back().statements.push_back(
            {done.pos, Statement{SIf{done.thenBranch, statements}}});
        return std::nullopt;
    }
    return std::nullopt;
  }

  Input in_;
  State at_;
  std::vector<L<StateDecl>> declarations_;
  SyntaxArena arena_;
  std::vector<OpenBlock> blocks_;
  Record openRecord_{SourcePos()};
};

}  // namespace

std::variant<Program, ParseError> parseProgram(const std::string& sourceName,
                                               std::string_view text) {
  FastParse fast = parseFast(sourceName, text);
  if (fast.complete) return Program(std::move(fast.declarations), std::move(fast.arena));
  State resume{fast.resumeOffset, fast.resumePos};
  return ProgramParser(text, resume, std::move(fast.declarations), std::move(fast.arena)).run();
}

std::variant<Program, ParseError> parseProgramExactly(const std::string& sourceName,
                                                      std::string_view text) {
  return ProgramParser(text, State{0, SourcePos(sourceName)}, {}, SyntaxArena()).run();
}

}  // namespace dodar
