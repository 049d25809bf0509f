// Syntax trees as tests write and read them: nested statements, each block a
// list of located statements, as the grammar nests them. `program` flattens
// such a tree into the compiler's nodes, and `declarationsOf` nests a
// parsed program's nodes again, so that a test can build a program by hand
// or look into one at any depth. Neither walk recurses, since then
// statements nest a million deep in some tests.
//
// The statements of every block live in chunks shared by all such trees,
// which last until the tests end; so blocks and the statements in them are
// plain data, copied as views.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/syntax.h"

namespace dodar::test {

struct Statement;

/// The statements of one block, in source order.
class Block {
 public:
  Block() = default;
  Block(const L<Statement>* first, size_t size) : first_(first), size_(size) {}

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const L<Statement>* begin() const { return first_; }
  const L<Statement>* end() const;
  const L<Statement>& operator[](size_t index) const;
  /// The statement at `index`; throws std::out_of_range past the end.
  const L<Statement>& at(size_t index) const;
  const L<Statement>& front() const { return *first_; }
  const L<Statement>& back() const;

 private:
  const L<Statement>* first_ = nullptr;
  size_t size_ = 0;
};

/// `call name;`
struct SCall {
  std::string_view name;
};

/// `then { ... } else { ... }`; a missing else part is an empty else-branch.
struct SIf {
  Block thenBranch;
  Block elseBranch;
};

/// `return true;` or `return false;`
struct SReturn {
  bool value;
};

struct Statement {
  std::variant<SCall, SIf, SReturn> node;
};

inline const L<Statement>* Block::end() const { return first_ + size_; }

inline const L<Statement>& Block::operator[](size_t index) const { return first_[index]; }

inline const L<Statement>& Block::back() const { return first_[size_ - 1]; }

inline const L<Statement>& Block::at(size_t index) const {
  if (index >= size_) throw std::out_of_range("Block::at");
  return first_[index];
}

/// `state name { body }`
struct StateDecl {
  std::string_view name;
  Block body;
};

/// The statements of a block, as tests list them.
using Statements = std::vector<L<Statement>>;

/// `statements` as a block, copied into the shared chunks.
inline Block block(const Statements& statements) {
  struct Chunks {
    std::vector<std::unique_ptr<L<Statement>[]>> chunks;
    L<Statement>* free = nullptr;
    size_t room = 0;
  };
  static Chunks store;
  if (statements.empty()) return Block();
  if (statements.size() > store.room) {
    store.room = std::max<size_t>(statements.size(), size_t{1} << 16);
    store.chunks.push_back(std::make_unique<L<Statement>[]>(store.room));
    store.free = store.chunks.back().get();
  }
  L<Statement>* first = store.free;
  std::copy(statements.begin(), statements.end(), first);
  store.free += statements.size();
  store.room -= statements.size();
  return Block(first, statements.size());
}

/// The program of `declarations`, as nodes in source order.
inline Program program(const std::vector<L<StateDecl>>& declarations) {
  NodeList nodes;
  struct Open {
    Block block;
    size_t next;
    bool inElse;  // for a then-branch: its else-branch comes next
    const SIf* branches;
  };
  std::vector<Open> open;
  for (const L<StateDecl>& declaration : declarations) {
    nodes.push_back(
        Node::state(declaration.unL.name, declaration.pos.line(), declaration.pos.column()));
    open.push_back({declaration.unL.body, 0, false, nullptr});
    while (!open.empty()) {
      Open& current = open.back();
      if (current.next == current.block.size()) {
        const Open done = current;
        open.pop_back();
        if (open.empty()) {
          nodes.push_back(Node::marker(NodeKind::EndState));
        } else if (!done.inElse) {
          nodes.push_back(Node::marker(NodeKind::Else));
          open.push_back({done.branches->elseBranch, 0, true, done.branches});
        } else {
          nodes.push_back(Node::marker(NodeKind::EndIf));
        }
        continue;
      }
      const L<Statement>& statement = current.block[current.next++];
      const int32_t line = statement.pos.line();
      const int32_t column = statement.pos.column();
      if (const auto* call = std::get_if<SCall>(&statement.unL.node)) {
        nodes.push_back(Node::call(call->name, line, column));
      } else if (const auto* ret = std::get_if<SReturn>(&statement.unL.node)) {
        nodes.push_back(Node::ret(ret->value, line, column));
      } else {
        const SIf& branches = std::get<SIf>(statement.unL.node);
        nodes.push_back(Node::then(line, column));
        open.push_back({branches.thenBranch, 0, false, &branches});
      }
    }
  }
  const SourcePos origin = declarations.empty() ? SourcePos() : declarations[0].pos.at(1, 1);
  return Program(origin, std::move(nodes));
}

/// A program of one state.
inline Program program(const L<StateDecl>& only) {
  return program(std::vector<L<StateDecl>>{only});
}

/// The declarations of `program` as nested statements.
inline std::vector<L<StateDecl>> declarationsOf(const Program& program) {
  const NodeList& nodes = program.nodes();
  std::vector<L<StateDecl>> declarations;
  // The statements read so far of every open block, and for an open
  // else-branch its then-branch and the then statement's position.
  struct Open {
    Statements statements;
    Block thenBranch;
    SourcePos thenPos;
  };
  std::vector<Open> open;
  for (const Node& node : nodes) {
    switch (node.kind) {
      case NodeKind::State:
        declarations.push_back({program.pos(node), StateDecl{node.name(), {}}});
        open.push_back({});
        break;
      case NodeKind::Call:
        open.back().statements.push_back({program.pos(node), Statement{SCall{node.name()}}});
        break;
      case NodeKind::Return:
        open.back().statements.push_back({program.pos(node), Statement{SReturn{node.value}}});
        break;
      case NodeKind::Then: open.push_back({{}, {}, program.pos(node)}); break;
      case NodeKind::Else: {
        const Block thenBranch = block(open.back().statements);
        const SourcePos thenPos = open.back().thenPos;
        open.back() = {{}, thenBranch, thenPos};
        break;
      }
      case NodeKind::EndIf: {
        const Block elseBranch = block(open.back().statements);
        const Open done = open.back();
        open.pop_back();
        open.back().statements.push_back(
            {done.thenPos, Statement{SIf{done.thenBranch, elseBranch}}});
        break;
      }
      case NodeKind::EndState:
        declarations.back().unL.body = block(open.back().statements);
        open.pop_back();
        break;
    }
  }
  return declarations;
}

}  // namespace dodar::test
