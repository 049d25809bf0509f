// A stack that grows by adding chunks instead of moving what it holds.
//
// The walks over then/else statements keep one entry per open level, and
// levels nest a million deep: a vector would copy its entries each time it
// grows and leave the old copies behind. Here entries never move, so a
// reference to one stays valid while others are pushed above it, and the
// chunks stay allocated for the next climb until the stack is destroyed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "base/large_memory.h"

namespace dodar {

template <class T>
class ChunkedStack {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ChunkedStack() = default;
  ChunkedStack(const ChunkedStack&) = delete;
  ChunkedStack& operator=(const ChunkedStack&) = delete;
  ~ChunkedStack() {
    for (const Chunk& chunk : chunks_) {
      freeLargeChunk(reinterpret_cast<std::byte*>(chunk.items), chunk.capacity * sizeof(T));
    }
  }

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }

  T& back() { return top_[-1]; }

  void push_back(const T& value) {
    if (top_ == limit_) enterNextChunk();
    new (top_++) T(value);
    ++size_;
  }

  void pop_back() {
    --top_;
    --size_;
    if (top_ == chunks_[current_].items && current_ > 0) {
      // Keep the top entry in the current chunk, so that `back` is one step.
      --current_;
      top_ = limit_ = chunks_[current_].items + chunks_[current_].capacity;
    }
  }

  /// Calls `visit` on each entry, from the bottom of the stack to its top.
  template <class F>
  void forEach(F visit) const {
    for (size_t chunk = 0; chunk < chunks_.size() && size_ > 0; ++chunk) {
      const T* end = chunk == current_ ? top_ : chunks_[chunk].items + chunks_[chunk].capacity;
      for (const T* item = chunks_[chunk].items; item != end; ++item) visit(*item);
      if (chunk == current_) return;
    }
  }

  /// Empties the stack, keeping its chunks.
  void clear() {
    size_ = 0;
    if (chunks_.empty()) return;
    current_ = 0;
    top_ = chunks_[0].items;
    limit_ = top_ + chunks_[0].capacity;
  }

 private:
  struct Chunk {
    T* items;
    size_t capacity;
  };

  void enterNextChunk() {
    const size_t next = top_ == nullptr ? 0 : current_ + 1;
    if (next == chunks_.size()) {
      constexpr size_t kFirstBytes = size_t{4} << 10;
      constexpr size_t kLargestBytes = size_t{32} << 20;
      const size_t capacity =
          chunks_.empty()
              ? std::max<size_t>(1, kFirstBytes / sizeof(T))
              : std::max<size_t>(chunks_.back().capacity,
                                 std::min(chunks_.back().capacity * 2, kLargestBytes / sizeof(T)));
      // Room for the entry first, so that a failure leaves the stack as it
      // was and loses no chunk.
      chunks_.reserve(chunks_.size() + 1);
      T* items = reinterpret_cast<T*>(allocateLargeChunk(capacity * sizeof(T)));
      chunks_.push_back({items, capacity});
    }
    current_ = next;
    top_ = chunks_[current_].items;
    limit_ = top_ + chunks_[current_].capacity;
  }

  std::vector<Chunk> chunks_;
  size_t current_ = 0;
  T* top_ = nullptr;
  T* limit_ = nullptr;
  size_t size_ = 0;
};

}  // namespace dodar
