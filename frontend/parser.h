// The ZEVAREV parser: source text in, syntax tree or exactly one error out.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/diagnostic.h"
#include "frontend/syntax.h"

namespace dodar {

/// Parses the whole `text`, starting at line 1, column 1 of `sourceName`.
/// Names in the tree are views into `text`, positions refer to `sourceName`:
/// both must outlive the result.
std::variant<Program, ParseError> parseProgram(const std::string& sourceName,
                                               std::string_view text);

/// The same result by the exact rules alone, without the fast path for
/// correct programs; for checking that both agree.
std::variant<Program, ParseError> parseProgramExactly(const std::string& sourceName,
                                                      std::string_view text);

}  // namespace dodar
