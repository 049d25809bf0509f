// The quoted form of a text, in which error messages name the characters and
// words they found: a double quote, each character escaped, a double quote.
#pragma once

#include <string>
#include <string_view>

namespace dodar {

/// `"{"`, `"\n"`, `"\233\&1"`: printable ASCII as itself (with `"` and `\`
/// escaped), control characters by name, codes from 127 up by number.
std::string quoteText(std::string_view text);

}  // namespace dodar
