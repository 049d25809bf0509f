// Writing nodes into a node list. The chunks are fixed in size and large
// enough (2 MiB) that the system backs them with huge pages.
#include "frontend/syntax.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "base/large_memory.h"

namespace dodar {

namespace {

// Nodes are copied in and out as they are.
static_assert(std::is_trivially_copyable_v<Node>);

}  // namespace

NodeList& NodeList::operator=(NodeList&& other) noexcept {
  if (this != &other) {
    release();
    chunks_ = std::exchange(other.chunks_, {});
    end_ = std::exchange(other.end_, {});
  }
  return *this;
}

NodeList::~NodeList() { release(); }

void NodeList::release() {
  for (std::byte* chunk : chunks_) freeLargeChunk(chunk, kChunkBytes);
  chunks_.clear();
  end_ = {};
}

void NodeList::addChunk() {
  chunks_.reserve(chunks_.size() + 1);  // so that the chunk is never lost
  chunks_.push_back(allocateLargeChunk(kChunkBytes));
}

// The largest node: its first byte, a line difference as a number (five
// bytes for any difference of two int32 values), its column (five), a name's
// length (five), where the name begins (ten) and a State's reach (four): 30
// bytes, within `kLargestNode`.
void NodeList::push_back(const Node& node) {
  using namespace node_bytes;
  if (end_.offset + kLargestNode > kChunkBytes) {
    ++end_.chunk;
    end_.offset = 0;
  }
  if (end_.chunk == chunks_.size()) addChunk();
  std::byte* const start = chunks_[end_.chunk] + end_.offset;
  Context& context = end_.context;
  std::byte* out = start;
  Code code = kEndState;
  switch (node.kind) {
    case NodeKind::State: code = kState; break;
    case NodeKind::Call: code = kCall; break;
    case NodeKind::Return: code = node.value ? kReturnTrue : kReturnFalse; break;
    case NodeKind::Then: code = kThen; break;
    case NodeKind::Else: code = kElse; break;
    case NodeKind::EndIf: code = kEndIf; break;
    case NodeKind::EndState: code = kEndState; break;
  }
  const bool isState = code == kState;
  if (code >= kElse) {
    *out++ = static_cast<std::byte>(code);
    ++end_.markers;
  } else {
    const int64_t lines = int64_t{node.line} - (isState ? context.stateLine : context.line);
    if (lines >= 0 && lines < kFarLine) {
      *out++ = static_cast<std::byte>(code | lines << kCodeBits);
    } else {
      *out++ = static_cast<std::byte>(code | kFarLine << kCodeBits);
      out = putNumber(out, zigzag(lines));
    }
    context.line = node.line;
    out = putNumber(out, static_cast<uint32_t>(node.column));
    if (code == kState || code == kCall) {
      const auto data = reinterpret_cast<uintptr_t>(node.nameData);
      const uintptr_t before = isState ? context.stateNameEnd : context.nameEnd;
      out = putNumber(out, node.nameLength);
      out = putNumber(out, zigzag(static_cast<int64_t>(data - before)));
      context.nameEnd = data + node.nameLength;
      end_.nameBytes += node.nameLength;
    }
    if (isState) {
      context.stateLine = context.line;
      context.stateNameEnd = context.nameEnd;
      end_.openState = placeOf(end_.chunk, end_.offset);
      end_.openReach = end_.openState + static_cast<uint64_t>(out - start);
      putReach(out, kNoReach);  // until its EndState comes
      out += kReachBytes;
      ++end_.states;
    }
  }
  end_.offset += static_cast<size_t>(out - start);
  ++end_.size;
  switch (code) {
    case kThen: end_.deepest = std::max(end_.deepest, ++end_.depth); break;
    case kEndIf:
      if (end_.depth > 0) --end_.depth;
      break;
    case kEndState: closeState(); break;
    default: break;
  }
}

// The State's reach is written in its place now that it is known, and what
// follows is written against the State again.
void NodeList::closeState() {
  end_.context.backToState();
  if (end_.openState == kNoState) return;
  const uint64_t reach = placeOf(end_.chunk, end_.offset) - end_.openState;
  if (reach < kNoReach) node_bytes::putReach(byteAt(end_.openReach), static_cast<uint32_t>(reach));
  end_.openState = kNoState;
}

void NodeList::truncate(const Mark& mark) {
  end_ = mark;
  // A State left open may have had its reach written by an EndState that is
  // now dropped.
  if (end_.openState != kNoState) node_bytes::putReach(byteAt(end_.openReach), kNoReach);
}

void NodeList::Cursor::skipBody() {
  if (node_.kind != NodeKind::State) {
    ++*this;
    return;
  }
  if (reach_ == kNoReach) {
    do {
      ++*this;
    } while (!done_ && node_.kind != NodeKind::EndState);
    if (!done_) ++*this;
    return;
  }
  const uint64_t next = stateStart_ + reach_;
  chunk_ = next / kChunkBytes;
  offset_ = next % kChunkBytes;
  context_.backToState();
  ++*this;
}

}  // namespace dodar
