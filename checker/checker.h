// The checker: every name and control-flow error of a parsed program, in a
// fixed order. An empty list means the program is accepted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "frontend/syntax.h"

namespace dodar {

/// Every error of the program: per declaration in source order its duplicate
/// error, the error of a name that the generated C cannot take, its no-return
/// error and the errors of its body; the missing-main error (at line 1,
/// column 1 of `sourceName`) last.
std::vector<ParseError> checkProgram(const std::string& sourceName, const Program& program);

/// The same errors in the same order, each handed to `report` as soon as it
/// is found, so that a program of millions of errors never holds them all.
/// Returns their number.
size_t checkProgram(const std::string& sourceName, const Program& program,
                    const std::function<void(ParseError&&)>& report);

}  // namespace dodar
