// The C code generator: a checked program as the text of one C file, the
// simulator prelude followed by one function per state. The text is handed
// out in pieces of bounded size, so that it never needs to be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frontend/syntax.h"

namespace dodar {

/// The largest piece `emitCFile` hands out.
inline constexpr size_t kCFilePieceSize = size_t{1} << 20;

/// The size in bytes of the C file for a program the checker accepted,
/// counted without writing it.
uint64_t cFileSize(std::string_view sourcePath, const Program& program);

/// At least `cFileSize`, found from the program's totals (its nodes, states,
/// name bytes and deepest nesting) without walking its nodes: for most
/// programs it shows at once that the C file stays far inside a limit.
uint64_t cFileSizeBound(std::string_view sourcePath, const Program& program);

/// Hands the C file for a program the checker accepted to `emit`, in order,
/// in pieces of at most `kCFilePieceSize` bytes; the first `#line` directive
/// names `sourcePath`. Unless `selfIncluding`, the prelude's inclusion of
/// itself is turned off (for a C file whose name gcc's __FILE_NAME__ would
/// not give back whole); the text keeps its size.
void emitCFile(std::string_view sourcePath, const Program& program,
               const std::function<void(std::string_view piece)>& emit, bool selfIncluding = true);

}  // namespace dodar
