// The simulator runtime that starts every generated C file: the pieces in
// this folder, joined in the order of prelude_pieces.txt; the build embeds
// the joined text's exact bytes into the compiler.
#pragma once

#include <string_view>

namespace dodar {

/// The joined runtime, ending with a line break.
std::string_view preludeText();

}  // namespace dodar
