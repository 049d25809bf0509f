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
const auto kReturn = map(then(token("return"), thenSkip(label(kBoolean, "boolean (true or false)"),
                                                        tokenOr(";", "in return statement"))),
                         [](bool value) {
                           return StatementStart{StatementStart::kReturn, value, {}};
                         });

// call statement = "call", name, ";"
const auto kCall =
    map(then(token("call"), thenSkip(choice(lexName, fail<std::string_view>("in call statement")),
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
const auto kDeclarationOpen = located(
    label(then(token("state"),
               thenSkip(choice(lexName, fail<std::string_view>("in declaration")), token("{"))),
          "declaration"));

// else part, up to its block's "{" = ["else", "{"]; true when present
const auto kElseOpen =
    choice(map(then(token("else"), token("{")), [](auto) { return true; }), succeed(false));

/// A block whose "{" has been read and whose "}" has not.
struct OpenBlock {
  BlockKind kind;
  /// A statement of the block has been read to its end.
  bool anyStatement;
};

class ProgramParser {
 public:
  /// A parser that starts at the start of the text.
  ProgramParser(const std::string& sourceName, std::string_view text)
      : sourceName_(sourceName), in_{text}, at_{0, SourcePos(sourceName)} {}

  /// A parser that takes over where the fast path gave up, with what it
  /// read before: where a declaration is tried, or where a statement is
  /// tried inside a body. Inside a body the state is the one the exact rules
  /// reach there: the open blocks, and, when the innermost has no statement
  /// yet, the record of the "{" that opened it (which is what its opener's
  /// success records, the "{" being the last token of each opener); in the
  /// other blocks whether a statement was read is never looked at again,
  /// since closing an inner block makes it true.
  ProgramParser(const std::string& sourceName, std::string_view text, FastParse&& fast)
      : sourceName_(sourceName), in_{text}, at_{fast.resumeOffset, fast.resumePos},
        nodes_(std::move(fast.nodes)) {
    blocks_.reserve(fast.openBlocks.size());
    for (BlockKind kind : fast.openBlocks) blocks_.push_back(OpenBlock{kind, true});
    if (!blocks_.empty() && fast.innermostEmpty) {
      blocks_.back().anyStatement = false;
      openRecord_ = lexical::lexToken("{", in_, State{fast.braceOffset, fast.bracePos}).record;
    }
  }

  std::variant<Program, ParseError> run() {
    if (auto error = parseBlocks()) return std::move(*error);
    const bool anyDeclaration = !nodes_.empty();
    Reply<Unit> blanks{false, true, {}, at_, Record(at_.pos)};
    if (!anyDeclaration) {
      blanks = lexical::skipBlanks(in_, at_);
      if (!blanks.ok) return blanks.record.toParseError();
      at_ = blanks.state;
    }
    for (;;) {
      auto declaration = kDeclarationOpen(in_, at_);
      if (!declaration.ok) {
        if (declaration.consumed) return declaration.record.toParseError();
        // The declaration list ends here; the input must end too.
        const bool anyRead = !nodes_.empty();
        Reply<Unit> list{anyRead, true, {}, at_, std::move(declaration.record)};
        Reply<Unit> upToList = anyRead ? std::move(list) : sequenceOutcome(blanks, std::move(list));
        auto whole = sequenceOutcome(upToList, lexical::endOfInput(in_, at_));
        if (!whole.ok) return whole.record.toParseError();
        return Program(SourcePos(sourceName_), std::move(nodes_));
      }
      const SourcePos& pos = declaration.value.pos;
      nodes_.push_back(Node::state(declaration.value.value, pos.line(), pos.column()));
      open(BlockKind::kBody, declaration);
      if (auto error = parseBlocks()) return std::move(*error);
    }
  }

 private:
  template <class T>
  void open(BlockKind kind, const Reply<T>& opener) {
    blocks_.push_back(OpenBlock{kind, false});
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
        const SourcePos& pos = attempt.value.pos;
        if (start.kind == StatementStart::kThen) {
          nodes_.push_back(Node::then(pos.line(), pos.column()));
          open(BlockKind::kThenBranch, attempt);
          continue;
        }
        nodes_.push_back(start.kind == StatementStart::kCall
                             ? Node::call(start.name, pos.line(), pos.column())
                             : Node::ret(start.value, pos.line(), pos.column()));
        blocks_.back().anyStatement = true;
        at_ = attempt.state;
        continue;
      }
      if (attempt.consumed) return attempt.record.toParseError();

      // The statement list ends here; "}" must follow. A block is only ever
      // closed right after its last statement was added, so an empty list
      // means that its "{" was the last thing read.
      const bool anyStatement = blocks_.back().anyStatement;
      Reply<Unit> list{anyStatement, true, {}, at_, std::move(attempt.record)};
      Reply<Unit> opened{true, true, {}, at_, openRecord_};
      Reply<Unit> upToList = anyStatement ? std::move(list)
                                          : sequenceOutcome(opened, std::move(list));
      auto close = sequenceOutcome(upToList, lexical::lexToken("}", in_, at_));
      if (!close.ok) return close.record.toParseError();
      at_ = close.state;
      if (auto error = closeBlock()) return error;
    }
    return std::nullopt;
  }

  /// Ends the construct that the block just closed belongs to, or goes on
  /// to its else-branch.
  std::optional<ParseError> closeBlock() {
    const BlockKind done = blocks_.back().kind;
    blocks_.pop_back();
    switch (done) {
      case BlockKind::kBody:
        nodes_.push_back(Node::marker(NodeKind::EndState));
        return std::nullopt;
      case BlockKind::kThenBranch: {
        auto elsePart = kElseOpen(in_, at_);
        if (!elsePart.ok) return elsePart.record.toParseError();
        nodes_.push_back(Node::marker(NodeKind::Else));
        if (elsePart.value) {
          open(BlockKind::kElseBranch, elsePart);
          return std::nullopt;
        }
        nodes_.push_back(Node::marker(NodeKind::EndIf));
        blocks_.back().anyStatement = true;
        return std::nullopt;
      }
      case BlockKind::kElseBranch:
        nodes_.push_back(Node::marker(NodeKind::EndIf));
        blocks_.back().anyStatement = true;
        return std::nullopt;
    }
    return std::nullopt;
  }

  const std::string& sourceName_;
  Input in_;
  State at_;
  NodeList nodes_;
  std::vector<OpenBlock> blocks_;
  Record openRecord_{SourcePos()};
};

// A UTF-8 byte order mark, which editors on Windows write first, is no part
// of the program: the text is read as if it began after it.
std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

}  // namespace

std::variant<Program, ParseError> parseProgram(const std::string& sourceName,
                                               std::string_view text) {
  text = withoutByteOrderMark(text);
  FastParse fast = parseFast(sourceName, text);
  if (fast.complete) return Program(SourcePos(sourceName), std::move(fast.nodes));
  return ProgramParser(sourceName, text, std::move(fast)).run();
}

std::variant<Program, ParseError> parseProgramExactly(const std::string& sourceName,
                                                      std::string_view text) {
  text = withoutByteOrderMark(text);
  return ProgramParser(sourceName, text).run();
}

}  // namespace dodar
