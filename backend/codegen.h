// The C code generator: a checked program as the text of one C file, the
// simulator prelude followed by one function per state.
#pragma once

#include <string>
#include <string_view>

#include "frontend/syntax.h"

namespace dodar {

/// The complete C file for a program the checker accepted; the first `#line`
/// directive names `sourcePath`.
std::string renderCFile(std::string_view sourcePath, const Program& program);

}  // namespace dodar
