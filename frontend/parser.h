// The ZEVAREV parser: source text in, syntax tree or exactly one error out.
// A correct program is read by the fast path (fast_path.h); where that gives
// up, the exact parser, written from the grammar with the parsing operations
// (parse_operations.h, lexical_rules.h), reads on and says what is wrong.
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

/// The oracle of the fast path: the same result by the exact rules alone,
/// without the fast path for correct programs. dodar never calls it; the
/// tests and the fuzz target compare the two on every input.
std::variant<Program, ParseError> parseProgramExactly(const std::string& sourceName,
                                                      std::string_view text);

}  // namespace dodar
