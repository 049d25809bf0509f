// Chunks from the global allocator; huge-page advice where the host has it.
#include "frontend/large_memory.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace dodar {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

void offerHugePages([[maybe_unused]] std::byte* chunk, [[maybe_unused]] size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  ::madvise(chunk, bytes, MADV_HUGEPAGE);  // only advice: a refusal changes nothing
#endif
}

}  // namespace

std::byte* allocateLargeChunk(size_t bytes) {
  if (bytes < kHugePage) return static_cast<std::byte*>(::operator new(bytes));
  auto* chunk = static_cast<std::byte*>(::operator new(bytes, std::align_val_t{kHugePage}));
  offerHugePages(chunk, bytes);
  return chunk;
}

void freeLargeChunk(std::byte* chunk, size_t bytes) {
  if (bytes < kHugePage) {
    ::operator delete(chunk);
  } else {
    ::operator delete(chunk, std::align_val_t{kHugePage});
  }
}

}  // namespace dodar
