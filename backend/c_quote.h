// The file name of the first `#line` directive as a C string literal.
#pragma once

#include <string>
#include <string_view>

namespace dodar {

/// `text` as a C string literal that gcc reads back byte for byte under
/// -ansi: `\`, `"` and `?` escaped (the last so that no trigraph can form),
/// other printable ASCII as itself, every other byte as three octal digits.
std::string quoteCString(std::string_view text);

}  // namespace dodar
