// The syntax tree of a ZEVAREV program, stored flat: one list of small nodes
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
// whole compilation. The list stores each node in a few bytes, and hands
// them out one by one in order (`NodeList::Cursor`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/source_pos.h"

namespace dodar {

enum class NodeKind : uint8_t { State, Call, Return, Then, Else, EndIf, EndState };

/// One part of a program, as it is added to a node list and read out of it
/// (the list keeps it in fewer bytes). State, Call, Return and Then carry
/// the position of their first character; Else, EndIf and EndState carry
/// none (line 0).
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
static_assert(sizeof(Node) <= 24);

/// The nodes of a program in order, each stored in a few bytes.
///
/// A node is written as the difference from the node before it: one byte for
/// its kind and how many lines further it stands, then as variable-length
/// numbers its column, and for a name its length and how far past the
/// previous name it begins. A State node is written against the State
/// before it instead, and holds how far its body reaches, so that a walk
/// over the declarations alone can step from State to State; after an
/// EndState, the next node is written against its State again. Most nodes
/// take two to five bytes, a fifth of the source's size or less, where
/// fixed fields would take several times that. So nodes are read in order,
/// with a `Cursor`.
///
/// The bytes live in chunks that never move: a source of hundreds of
/// megabytes has tens of millions of nodes, and copying them as a vector
/// grows would hold them twice. A node never straddles two chunks.
class NodeList {
 public:
  class Cursor;

  /// What a node is written against: the line and the name end of the node
  /// before, and of the last State.
  struct Context {
    int32_t line = 0;
    uintptr_t nameEnd = 0;
    int32_t stateLine = 0;
    uintptr_t stateNameEnd = 0;

    /// After an EndState: what follows is written against its State.
    void backToState() {
      line = stateLine;
      nameEnd = stateNameEnd;
    }
  };

  /// Where the list stands after some nodes: what `truncate` goes back to.
  struct Mark {
    size_t size = 0;
    /// Where the next node goes, and what it is written against.
    size_t chunk = 0;
    size_t offset = 0;
    Context context;
    /// Where the State whose EndState has not come yet begins, if any, and
    /// where its reach is written.
    uint64_t openState = kNoState;
    uint64_t openReach = 0;
    size_t states = 0;
    size_t markers = 0;
    uint64_t nameBytes = 0;
    size_t depth = 0;
    size_t deepest = 0;
  };

  NodeList() = default;
  NodeList(NodeList&& other) noexcept { *this = std::move(other); }
  NodeList& operator=(NodeList&& other) noexcept;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  ~NodeList();

  size_t size() const { return end_.size; }
  bool empty() const { return end_.size == 0; }
  /// How many of the nodes are State nodes.
  size_t states() const { return end_.states; }
  /// How many of the nodes are Else, EndIf or EndState nodes.
  size_t markers() const { return end_.markers; }
  /// The length of all names of State and Call nodes together.
  uint64_t nameBytes() const { return end_.nameBytes; }
  /// How deep then statements nest at most: the most Then nodes that are
  /// open (not yet closed by their EndIf) at once.
  size_t deepestThen() const { return end_.deepest; }

  void push_back(const Node& node);

  Mark mark() const { return end_; }
  /// Drops the nodes added after `mark` was taken; their chunks stay for the
  /// next ones.
  void truncate(const Mark& mark);

  Cursor begin() const;
  std::default_sentinel_t end() const { return {}; }

 private:
  friend class Cursor;

  static constexpr uint64_t kNoState = UINT64_MAX;
  static constexpr size_t kChunkBytes = size_t{2} << 20;
  /// The most bytes one node takes; see `push_back`.
  static constexpr size_t kLargestNode = 32;
  /// How far a State's body reaches when that is not known.
  static constexpr uint32_t kNoReach = UINT32_MAX;

  /// A place in the list as one number: chunk after chunk.
  static uint64_t placeOf(size_t chunk, size_t offset) { return chunk * kChunkBytes + offset; }
  std::byte* byteAt(uint64_t place) { return chunks_[place / kChunkBytes] + place % kChunkBytes; }

  void addChunk();
  void release();
  void closeState();

  std::vector<std::byte*> chunks_;
  Mark end_;
};

/// Reads a node list from its start: `*cursor` is the node it stands on.
/// Copies of a cursor read on independently.
class NodeList::Cursor {
 public:
  using value_type = Node;
  using difference_type = std::ptrdiff_t;

  Cursor() = default;

  const Node& operator*() const { return node_; }
  const Node* operator->() const { return &node_; }

  Cursor& operator++() {
    if (chunk_ == list_->end_.chunk && offset_ == list_->end_.offset) {
      done_ = true;
    } else {
      read();
    }
    return *this;
  }
  void operator++(int) { ++*this; }

  /// On a State node, moves to the node after its EndState without reading
  /// the body in between; on any other node, to the next one.
  void skipBody();

  friend bool operator==(const Cursor& cursor, std::default_sentinel_t) { return cursor.done_; }

 private:
  friend class NodeList;
  explicit Cursor(const NodeList& list) : list_(&list), done_(list.empty()) {
    if (!done_) read();
  }
  /// Reads the node at `chunk_` and `offset_` into `node_`, and moves on
  /// past it.
  void read();

  const NodeList* list_ = nullptr;
  bool done_ = true;
  // Where the next node is read, and what it was written against.
  size_t chunk_ = 0;
  size_t offset_ = 0;
  Context context_;
  // Where the last State read begins, and how far its body reaches.
  uint64_t stateStart_ = 0;
  uint32_t reach_ = kNoReach;
  Node node_{};
};

inline NodeList::Cursor NodeList::begin() const { return Cursor(*this); }

namespace node_bytes {

/// A node's first byte: its code in the low three bits, and above them how
/// many lines it stands below the node it is written against, up to
/// `kFarLine`, from which on the difference follows as a number.
enum Code : uint8_t { kState, kCall, kReturnFalse, kReturnTrue, kThen, kElse, kEndIf, kEndState };
inline constexpr unsigned kCodeBits = 3;
inline constexpr unsigned kFarLine = 31;
/// A State's reach: the bytes from its start to the node after its
/// EndState, in four bytes, lowest first.
inline constexpr size_t kReachBytes = 4;

/// Signed numbers as unsigned ones with small magnitudes small.
inline uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
inline int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

/// A number in seven-bit groups, lowest first, each byte but the last with
/// its high bit set.
inline std::byte* putNumber(std::byte* out, uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::byte>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::byte>(value);
  return out;
}

inline uint64_t getNumber(const std::byte*& in) {
  uint64_t value = static_cast<uint8_t>(*in++);
  if (value < 0x80) return value;
  value &= 0x7F;
  for (unsigned shift = 7;; shift += 7) {
    const uint64_t group = static_cast<uint8_t>(*in++);
    value |= (group & 0x7F) << shift;
    if (group < 0x80) return value;
  }
}

inline void putReach(std::byte* out, uint32_t reach) {
  for (size_t i = 0; i < kReachBytes; ++i) out[i] = static_cast<std::byte>(reach >> (8 * i));
}

inline uint32_t getReach(const std::byte* in) {
  uint32_t reach = 0;
  for (size_t i = 0; i < kReachBytes; ++i) {
    reach |= uint32_t{static_cast<uint8_t>(in[i])} << (8 * i);
  }
  return reach;
}

}  // namespace node_bytes

[[gnu::always_inline]] inline void NodeList::Cursor::read() {
  using namespace node_bytes;
  if (offset_ + kLargestNode > kChunkBytes) {
    ++chunk_;
    offset_ = 0;
  }
  const std::byte* const start = list_->chunks_[chunk_] + offset_;
  const std::byte* in = start;
  const uint8_t head = static_cast<uint8_t>(*in++);
  const Code code = static_cast<Code>(head & ((1u << kCodeBits) - 1));
  if (code >= kElse) {
    if (code == kEndState) {
      node_ = Node::marker(NodeKind::EndState);
      context_.backToState();
    } else {
      node_ = Node::marker(code == kElse ? NodeKind::Else : NodeKind::EndIf);
    }
  } else {
    const bool isState = code == kState;
    const unsigned near = head >> kCodeBits;
    const int64_t lines = near < kFarLine ? near : unzigzag(getNumber(in));
    const auto line = static_cast<int32_t>((isState ? context_.stateLine : context_.line) + lines);
    const auto column = static_cast<int32_t>(static_cast<uint32_t>(getNumber(in)));
    context_.line = line;
    switch (code) {
      case kState:
      case kCall: {
        const auto length = static_cast<uint32_t>(getNumber(in));
        const uintptr_t before = isState ? context_.stateNameEnd : context_.nameEnd;
        const uintptr_t data = before + static_cast<uintptr_t>(unzigzag(getNumber(in)));
        context_.nameEnd = data + length;
        const std::string_view name(reinterpret_cast<const char*>(data), length);
        if (isState) {
          reach_ = getReach(in);
          in += kReachBytes;
          context_.stateLine = line;
          context_.stateNameEnd = context_.nameEnd;
          stateStart_ = placeOf(chunk_, offset_);
          node_ = Node::state(name, line, column);
        } else {
          node_ = Node::call(name, line, column);
        }
        break;
      }
      case kReturnFalse:
      case kReturnTrue: node_ = Node::ret(code == kReturnTrue, line, column); break;
      default: node_ = Node::then(line, column); break;
    }
  }
  offset_ += static_cast<size_t>(in - start);
}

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
