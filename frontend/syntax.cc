// The chunks of a node list: fixed in size, so that a node's index finds its
// chunk by a shift, and large enough (3 MiB) that the system backs them with
// huge pages.
#include "frontend/syntax.h"

#include <type_traits>
#include <utility>

#include "base/large_memory.h"

namespace dodar {

namespace {

// Nodes are copied in as they are and never destroyed one by one.
static_assert(std::is_trivially_copyable_v<Node>);
static_assert(std::is_trivially_destructible_v<Node>);

}  // namespace

NodeList& NodeList::operator=(NodeList&& other) noexcept {
  if (this != &other) {
    release();
    chunks_ = std::exchange(other.chunks_, {});
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

NodeList::~NodeList() { release(); }

void NodeList::release() {
  for (Node* chunk : chunks_) {
    freeLargeChunk(reinterpret_cast<std::byte*>(chunk), kChunkNodes * sizeof(Node));
  }
  chunks_.clear();
  size_ = 0;
}

void NodeList::addChunk() {
  chunks_.reserve(chunks_.size() + 1);  // so that the chunk is never lost
  chunks_.push_back(
      reinterpret_cast<Node*>(allocateLargeChunk(kChunkNodes * sizeof(Node))));
}

}  // namespace dodar
