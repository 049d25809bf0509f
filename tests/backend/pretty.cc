// The forms of the syntax elements as documents. Blocks are walked with an
// explicit stack of open blocks, because then/else statements may nest a
// million levels deep: a recursive walk would run out of machine stack.
#include "tests/backend/pretty.h"

#include <utility>
#include <variant>
#include <vector>

#include "base/builtins.h"

namespace dodar {

using test::Block;
using test::SCall;
using test::SIf;
using test::SReturn;
using test::StateDecl;
using test::Statement;

namespace {

constexpr int64_t kIndent = 4;

Doc prettyCall(const SCall& call) {
  return beside(beside(text("ZEVAREV_CALL("), pretty(Style::Compiled, call.name)), text(");"));
}

Doc prettyReturn(const SReturn& statement) {
  return beside(beside(text("ZEVAREV_RETURN("), pretty(statement.value)), text(");"));
}

/// A then/else statement around its two rendered branches.
Doc prettyIf(Doc thenPart, Doc elsePart) {
  std::vector<Doc> lines;
  lines.push_back(text("ZEVAREV_IF {"));
  lines.push_back(nest(kIndent, std::move(thenPart)));
  lines.push_back(text("} else {"));
  lines.push_back(nest(kIndent, std::move(elsePart)));
  lines.push_back(text("}"));
  return verticalList(std::move(lines));
}

/// A state's forward declaration.
Doc prettyForward(const StateDecl& declaration) {
  return beside(beside(text("ZEVAREV_STATE_FORWARD("), pretty(Style::Compiled, declaration.name)),
                text(");"));
}

/// A block being rendered: the statements done so far, and for a then/else
/// statement whose branches are open, its finished then-branch.
struct OpenBlock {
  explicit OpenBlock(const Block& block) : block(&block) {}

  const Block* block;
  size_t next = 0;
  Doc done;
  bool thenFinished = false;
  Doc thenPart;
};

}  // namespace

std::string mangledName(std::string_view name) {
  std::string prefix = isBuiltinName(name) ? "ZEVAREV_BUILTIN_" : "ZEVAREV_STATE_";
  return prefix.append(name);
}

Doc pretty(Style style, std::string_view name) {
  return text(style == Style::Compiled ? mangledName(name) : std::string(name));
}

Doc pretty(bool value) { return text(value ? "1 /*true*/" : "0 /*false*/"); }

Doc pretty(const Statement& statement) {
  if (const auto* call = std::get_if<SCall>(&statement.node)) return prettyCall(*call);
  if (const auto* ret = std::get_if<SReturn>(&statement.node)) return prettyReturn(*ret);
  const auto& branch = std::get<SIf>(statement.node);
  return prettyIf(pretty(branch.thenBranch), pretty(branch.elseBranch));
}

Doc pretty(const Block& block) {
  std::vector<OpenBlock> open;
  open.push_back(OpenBlock(block));
  for (;;) {
    OpenBlock& current = open.back();
    if (current.next < current.block->size()) {
      const L<Statement>& statement = (*current.block)[current.next];
      if (const auto* branch = std::get_if<SIf>(&statement.unL.node)) {
        open.push_back(OpenBlock(branch->thenBranch));  // invalidates `current`
      } else {
        current.done = above(std::move(current.done), prettyL(statement));
        ++current.next;
      }
      continue;
    }
    // The block is complete: it is the result, or a branch of the then/else
    // statement at which the enclosing block stands.
    Doc finished = std::move(current.done);
    open.pop_back();
    if (open.empty()) return finished;
    OpenBlock& parent = open.back();
    const L<Statement>& statement = (*parent.block)[parent.next];
    if (!parent.thenFinished) {
      parent.thenFinished = true;
      parent.thenPart = std::move(finished);
      open.push_back(OpenBlock(std::get<SIf>(statement.unL.node).elseBranch));
    } else {
      parent.thenFinished = false;
      Doc statementDoc = prettyIf(std::move(parent.thenPart), std::move(finished));
      parent.done =
          above(std::move(parent.done), prettyWithL(statement.pos.line(), std::move(statementDoc)));
      ++parent.next;
    }
  }
}

Doc pretty(const StateDecl& declaration) {
  std::vector<Doc> lines;
  lines.push_back(beside(
      beside(text("ZEVAREV_STATE_BEGIN("), pretty(Style::Compiled, declaration.name)), text(")")));
  lines.push_back(nest(kIndent, pretty(declaration.body)));
  lines.push_back(text("ZEVAREV_STATE_END()\n"));
  return verticalList(std::move(lines));
}

Doc pretty(const Program& program) {
  std::vector<Doc> forwards;
  std::vector<Doc> functions;
  for (const L<StateDecl>& declaration : test::declarationsOf(program)) {
    forwards.push_back(prettyWithL(declaration.pos.line(), prettyForward(declaration.unL)));
    functions.push_back(prettyL(declaration));
  }
  std::vector<Doc> parts;
  parts.push_back(text("/* declarations */\n"));
  parts.push_back(verticalList(std::move(forwards)));
  parts.push_back(text("\n/* implementation */\n"));
  parts.push_back(verticalList(std::move(functions)));
  return verticalList(std::move(parts));
}

Doc prettyWithL(int32_t line, Doc element) {
  return above(besideSpaced(text("#line"), text(std::to_string(line))), std::move(element));
}

Doc prettyL(const L<Statement>& statement) {
  return prettyWithL(statement.pos.line(), pretty(statement.unL));
}

Doc prettyL(const L<StateDecl>& declaration) {
  return prettyWithL(declaration.pos.line(), pretty(declaration.unL));
}

}  // namespace dodar
