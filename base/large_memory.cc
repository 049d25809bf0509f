// Chunks from the global allocator; huge-page advice where the host has it.
//
// The stages of one compilation follow each other: the parser's stacks are
// gone before the checker's grow, with the same sizes of chunks. Handing
// them back to the system and asking again would cost a fault and a page of
// zeros per page once more, so freed chunks wait in a small cache for the
// next request of their size.
#include "base/large_memory.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dodar {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Enough for the stacks of a million nesting levels; more would keep memory
// from the system for no use.
constexpr size_t kCacheBytes = size_t{64} << 20;

struct CachedChunk {
  std::byte* memory;
  size_t bytes;
};

class ChunkCache {
 public:
  /// A cached chunk of exactly `bytes`, or null.
  std::byte* take(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = chunks_.size(); i-- > 0;) {
      if (chunks_[i].bytes == bytes) {
        std::byte* memory = chunks_[i].memory;
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i));
        cachedBytes_ -= bytes;
        return memory;
      }
    }
    return nullptr;
  }

  /// Keeps the chunk when there is room, or gives it back to the system.
  void put(std::byte* memory, size_t bytes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (cachedBytes_ + bytes <= kCacheBytes) {
        try {
          chunks_.push_back({memory, bytes});
          cachedBytes_ += bytes;
          return;
        } catch (const std::bad_alloc&) {
          // No room for the entry: the chunk goes back instead.
        }
      }
    }
    release(memory, bytes);
  }

  static void release(std::byte* memory, size_t bytes) {
    if (bytes < kHugePage) {
      ::operator delete(memory);
    } else {
      ::operator delete (memory, std::align_val_t{kHugePage});
    }
  }

 private:
  std::mutex mutex_;
  std::vector<CachedChunk> chunks_;
  size_t cachedBytes_ = 0;
};

// Never destroyed: node lists that outlive `main` (a static one, say) still give
// their chunks back through it. What it holds at exit goes with the process.
ChunkCache& chunkCache() {
  static ChunkCache* cache = new ChunkCache;
  return *cache;
}

}  // namespace

void offerHugePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) & ~(kHugePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}

std::byte* allocateLargeChunk(size_t bytes) {
  if (bytes < kHugePage) return static_cast<std::byte*>(::operator new(bytes));
  if (std::byte* cached = chunkCache().take(bytes)) return cached;
  auto* chunk = static_cast<std::byte*>(::operator new (bytes, std::align_val_t{kHugePage}));
  offerHugePages(chunk, bytes);
  return chunk;
}

void freeLargeChunk(std::byte* chunk, size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(chunk);
  } else {
    chunkCache().put(chunk, bytes);
  }
}

}  // namespace dodar
