// The arena of a syntax tree. Chunks grow from 64 KiB to 32 MiB, so small
// programs stay small and large ones need few chunks.
#include "frontend/syntax.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/large_memory.h"

namespace dodar {

namespace {

// Blocks are copied in as bytes and never destroyed one by one.
static_assert(std::is_trivially_copyable_v<L<Statement>>);
static_assert(std::is_trivially_destructible_v<L<Statement>>);
static_assert(alignof(L<Statement>) <= alignof(size_t));

constexpr size_t kLargestChunk = size_t{32} << 20;

}  // namespace

SyntaxArena& SyntaxArena::operator=(SyntaxArena&& other) noexcept {
  if (this != &other) {
    release();
    chunks_ = std::exchange(other.chunks_, {});
    free_ = std::exchange(other.free_, nullptr);
    freeBytes_ = std::exchange(other.freeBytes_, 0);
    nextChunkBytes_ = other.nextChunkBytes_;
  }
  return *this;
}

SyntaxArena::~SyntaxArena() { release(); }

void SyntaxArena::release() {
  for (const Chunk& chunk : chunks_) freeLargeChunk(chunk.memory, chunk.bytes);
  chunks_.clear();
}

std::byte* SyntaxArena::allocate(size_t bytes) {
  if (bytes > freeBytes_) {
    const size_t chunkBytes = std::max(nextChunkBytes_, bytes);
    nextChunkBytes_ = std::min(nextChunkBytes_ * 2, kLargestChunk);
    chunks_.reserve(chunks_.size() + 1);  // so that the chunk is never lost
    std::byte* chunk = allocateLargeChunk(chunkBytes);
    chunks_.push_back({chunk, chunkBytes});
    free_ = chunk;
    freeBytes_ = chunkBytes;
  }
  std::byte* room = free_;
  free_ += bytes;
  freeBytes_ -= bytes;
  return room;
}

Block SyntaxArena::block(std::span<const L<Statement>> statements) {
  if (statements.empty()) return Block();
  const size_t bytes = sizeof(Block::Header) + statements.size_bytes();
  auto* header = new (allocate(bytes)) Block::Header{statements.size()};
  std::memcpy(static_cast<void*>(header + 1), statements.data(), statements.size_bytes());
  return Block(header);
}

}  // namespace dodar
