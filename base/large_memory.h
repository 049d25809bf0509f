// Memory for the large structures of a compilation: the chunks of nodes and the
// stacks that follow the nesting of then/else statements.
//
// On sources of hundreds of megabytes these take hundreds of megabytes, and
// touching fresh memory 4 KiB at a time costs a page fault per page, which
// is more than the work done on it. Chunks of 2 MiB or more are therefore
// aligned to 2 MiB and, on Linux, offered huge pages.
#pragma once

#include <cstddef>

namespace dodar {

/// `bytes` of uninitialised memory aligned for any object; throws
/// std::bad_alloc when there is none.
std::byte* allocateLargeChunk(size_t bytes);

/// Gives back a chunk from `allocateLargeChunk(bytes)`.
void freeLargeChunk(std::byte* chunk, size_t bytes);

/// Asks the system for huge pages under the whole 2 MiB pages inside the
/// `bytes` at `memory`, where it has them; only advice, so nothing changes
/// where it is refused. For large buffers that are about to be filled.
void offerHugePages(void* memory, size_t bytes);

}  // namespace dodar
