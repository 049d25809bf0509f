// The whole C file of a program as one text, for tests that compare or
// compile it; dodar itself only ever hands the file out in pieces.
#pragma once

#include <string>
#include <string_view>

#include "frontend/syntax.h"

namespace dodar::test {

/// The C file that dodar writes for a program the checker accepted, whose
/// first `#line` directive names `sourcePath`.
std::string renderCFile(std::string_view sourcePath, const Program& program);

}  // namespace dodar::test
