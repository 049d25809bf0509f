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
// length (five) and where the name begins (ten): 26 bytes, within
// `kLargestNode`.
void NodeList::push_back(const Node& node) {
  using namespace node_bytes;
  if (end_.offset + kLargestNode > kChunkBytes) {
    ++end_.chunk;
    end_.offset = 0;
  }
  if (end_.chunk == chunks_.size()) addChunk();
  std::byte* const start = chunks_[end_.chunk] + end_.offset;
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
  if (code >= kElse) {
    *out++ = static_cast<std::byte>(code);
  } else {
    const int64_t lines = int64_t{node.line} - end_.line;
    if (lines >= 0 && lines < kFarLine) {
      *out++ = static_cast<std::byte>(code | lines << kCodeBits);
    } else {
      *out++ = static_cast<std::byte>(code | kFarLine << kCodeBits);
      out = putNumber(out, zigzag(lines));
    }
    end_.line = node.line;
    out = putNumber(out, static_cast<uint32_t>(node.column));
    if (code == kState || code == kCall) {
      const auto data = reinterpret_cast<uintptr_t>(node.nameData);
      out = putNumber(out, node.nameLength);
      out = putNumber(out, zigzag(static_cast<int64_t>(data - end_.nameEnd)));
      end_.nameEnd = data + node.nameLength;
      end_.nameBytes += node.nameLength;
    }
  }
  if (code == kThen) end_.deepest = std::max(end_.deepest, ++end_.depth);
  if (code == kEndIf && end_.depth > 0) --end_.depth;
  end_.offset += static_cast<size_t>(out - start);
  end_.states += code == kState;
  ++end_.size;
}

}  // namespace dodar
