// The words of ZEVAREV that are not names: the keywords, which start its
// declarations and statements, and the two truth values that a return
// statement gives. The grammar spells each one where it stands (parser.cc);
// whatever else needs the words as a list (the hints, the language server)
// takes them from here.
#pragma once

#include <array>
#include <string_view>

namespace dodar {

/// The keywords, in the order in which a hint tries them on a misspelt word.
inline constexpr std::array<std::string_view, 5> kKeywords = {"state", "call", "return", "then",
                                                              "else"};

/// The truth values.
inline constexpr std::array<std::string_view, 2> kTruthValues = {"true", "false"};

}  // namespace dodar
