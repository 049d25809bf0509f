// Every report of the checker, in one place. Each checker error is a
// position with a kind of the registry and its arguments; these functions
// make them.
#pragma once

#include <string_view>

#include "base/diagnostic.h"
#include "base/source_pos.h"
#include "checker/state_names.h"

namespace dodar::checker_message {

/// A second declaration of `name`, whose first one stands at `first`.
ParseError alreadyDeclared(const SourcePos& at, std::string_view name, const SourcePos& first);
/// A state whose name the generated C cannot take, for the reason `fault`.
ParseError unusableName(const SourcePos& at, std::string_view name, UnusableName fault);
/// A state whose body has no return statement at all.
ParseError noReturn(const SourcePos& at, std::string_view name);
/// A statement that every path before it has returned from.
ParseError unreachable(const SourcePos& at);
/// A call of a name that is neither a state nor a builtin operation.
ParseError notDeclared(const SourcePos& at, std::string_view name);
/// A then/else statement that may run before any call gave a result.
ParseError noCallResult(const SourcePos& at);
/// A program without `main`, reported at the start of the source.
ParseError mainNotDeclared(const SourcePos& at);

}  // namespace dodar::checker_message
