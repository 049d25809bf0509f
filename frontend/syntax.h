// The syntax tree of a ZEVAREV program: located state declarations whose
// bodies are located statements.
//
// Names are views into the source text, which the driver keeps alive for the
// whole compilation. The statements of every block live in one arena that
// the program owns: a source of hundreds of megabytes has millions of blocks,
// and giving each its own allocation would cost more than reading the text.
// Every node is plain data, so the tree is built by copying bytes and torn
// down, however deeply then/else statements nest, by freeing the arena.
#pragma once

#include <cstddef>
#include <utility>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

struct Statement;
class SyntaxArena;

/// The statements of one block, in source order: a read-only view of
/// statements stored in an arena. Copying a block copies the view.
class Block {
 public:
  /// The empty block.
  Block() = default;

  size_t size() const { return header_ == nullptr ? 0 : header_->size; }
  bool empty() const { return header_ == nullptr; }
  const L<Statement>* begin() const;
  const L<Statement>* end() const;
  const L<Statement>& operator[](size_t index) const;
  /// The statement at `index`; throws std::out_of_range past the end.
  const L<Statement>& at(size_t index) const;
  const L<Statement>& front() const { return *begin(); }
  const L<Statement>& back() const;

 private:
  friend class SyntaxArena;
  // The count stands right before the statements in the arena, so that a
  // block is one pointer and a then/else statement two.
  struct Header {
    size_t size;
  };
  explicit Block(const Header* header) : header_(header) {}

  const Header* header_ = nullptr;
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

inline const L<Statement>* Block::begin() const {
  return header_ == nullptr ? nullptr
                            : std::launder(reinterpret_cast<const L<Statement>*>(header_ + 1));
}

inline const L<Statement>* Block::end() const { return begin() + size(); }

inline const L<Statement>& Block::operator[](size_t index) const { return begin()[index]; }

inline const L<Statement>& Block::back() const { return begin()[size() - 1]; }

inline const L<Statement>& Block::at(size_t index) const {
  if (index >= size()) throw std::out_of_range("Block::at");
  return (*this)[index];
}

/// The memory that the blocks of a tree live in: large chunks, each filled
/// from the front and freed all at once with the arena. Blocks made by an
/// arena stay valid, and keep their addresses, until it is destroyed, even
/// when the arena itself is moved.
class SyntaxArena {
 public:
  SyntaxArena() = default;
  SyntaxArena(SyntaxArena&& other) noexcept { *this = std::move(other); }
  SyntaxArena& operator=(SyntaxArena&& other) noexcept;
  ~SyntaxArena();

  /// A block holding copies of `statements`.
  Block block(std::span<const L<Statement>> statements);

 private:
  struct Chunk {
    std::byte* memory;
    size_t bytes;
  };

  /// `bytes` (a multiple of 8) of fresh memory aligned for a block.
  std::byte* allocate(size_t bytes);
  void release();

  std::vector<Chunk> chunks_;
  std::byte* free_ = nullptr;
  size_t freeBytes_ = 0;
  size_t nextChunkBytes_ = size_t{64} << 10;
};

/// `state name { body }`
struct StateDecl {
  std::string_view name;
  Block body;
};

/// The whole program, declarations in source order.
class Program {
 public:
  Program() = default;
  /// A program whose blocks live in `arena`, which it keeps.
  Program(std::vector<L<StateDecl>> declarations, SyntaxArena arena)
      : declarations(std::move(declarations)), arena_(std::move(arena)) {}
  /// A program whose blocks live in an arena that outlives it.
  explicit Program(std::vector<L<StateDecl>> declarations)
      : declarations(std::move(declarations)) {}

  std::vector<L<StateDecl>> declarations;

 private:
  SyntaxArena arena_;
};

}  // namespace dodar
