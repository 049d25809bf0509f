// The syntax tree of a ZEVAREV program, stored flat: one array of small nodes
// in source order, as a depth-first walk of the tree meets its parts.
//
//   state NAME {            State
//     call NAME;            Call
//     return true;          Return
//     then { ... }          Then, the then-branch's nodes,
//     else { ... }          Else, the else-branch's nodes, EndIf
//   }                       EndState
//
// Every then statement has its Else and its EndIf, an empty else-branch
// included, so a walk over the program is one loop: a then statement opens
// at Then and closes at EndIf, however deep it nests, and no part of the
// compiler recurses or keeps more than a small entry per open level.
//
// Names are views into the source text, which the driver keeps alive for the
// whole compilation. The nodes live in chunks that never move: a source of
// hundreds of megabytes has tens of millions of nodes, and copying them as a
// vector grows would hold them twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

enum class NodeKind : uint8_t { State, Call, Return, Then, Else, EndIf, EndState };

/// One part of a program. State, Call, Return and Then carry the position
/// of their first character; Else, EndIf and EndState carry none (line 0).
struct Node {
  NodeKind kind;
  /// A return statement's value.
  bool value;
  uint32_t nameLength;
  /// A state's or a called name's characters.
  const char* nameData;
  int32_t line;
  int32_t column;

  std::string_view name() const { return {nameData, nameLength}; }

  static Node state(std::string_view name, int32_t line, int32_t column) {
    return {NodeKind::State, false, static_cast<uint32_t>(name.size()), name.data(), line, column};
  }
  static Node call(std::string_view name, int32_t line, int32_t column) {
    return {NodeKind::Call, false, static_cast<uint32_t>(name.size()), name.data(), line, column};
  }
  static Node ret(bool value, int32_t line, int32_t column) {
    return {NodeKind::Return, value, 0, nullptr, line, column};
  }
  static Node then(int32_t line, int32_t column) {
    return {NodeKind::Then, false, 0, nullptr, line, column};
  }
  /// Else, EndIf or EndState.
  static Node marker(NodeKind kind) { return {kind, false, 0, nullptr, 0, 0}; }
};
static_assert(sizeof(Node) == 24);

/// The nodes of a program in order, in chunks of fixed size that never move.
class NodeList {
 public:
  NodeList() = default;
  NodeList(NodeList&& other) noexcept { *this = std::move(other); }
  NodeList& operator=(NodeList&& other) noexcept;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  ~NodeList();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Node& operator[](size_t index) const {
    return chunks_[index >> kChunkShift][index & (kChunkNodes - 1)];
  }

  void push_back(const Node& node) {
    if ((size_ & (kChunkNodes - 1)) == 0 && (size_ >> kChunkShift) == chunks_.size()) addChunk();
    chunks_[size_ >> kChunkShift][size_ & (kChunkNodes - 1)] = node;
    ++size_;
  }

  /// Drops the nodes from `size` on; their chunks stay for the next ones.
  void truncate(size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  static constexpr size_t kChunkShift = 17;
  static constexpr size_t kChunkNodes = size_t{1} << kChunkShift;

  void addChunk();
  void release();

  std::vector<Node*> chunks_;
  size_t size_ = 0;
};

/// The whole program: its nodes, and where its positions point.
class Program {
 public:
  Program() = default;
  /// The nodes of a program in the source whose start is `origin` (line 1,
  /// column 1 of its name).
  Program(SourcePos origin, NodeList nodes) : origin_(origin), nodes_(std::move(nodes)) {}

  const NodeList& nodes() const { return nodes_; }
  /// The position of a State, Call, Return or Then node.
  SourcePos pos(const Node& node) const { return origin_.at(node.line, node.column); }

 private:
  SourcePos origin_;
  NodeList nodes_;
};

}  // namespace dodar
