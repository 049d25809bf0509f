// The simulator runtime that starts every generated C file. Its source is
// backend/prelude.c, a real C file in the tree; the build embeds its exact
// bytes into the compiler.
#pragma once

#include <string_view>

namespace dodar {

/// The bytes of backend/prelude.c, ending with a line break.
std::string_view preludeText();

}  // namespace dodar
