// The syntax tree as layout documents of C text in the simulator's macros:
// names, booleans, statements, state declarations and the whole program. It
// is the tests' second statement of what the C generator writes, element by
// element, against which its one-pass writer is compared.
// Every statement and every state is preceded by a `#line` directive with its
// ZEVAREV source line, so that both gcc's diagnostics and the simulator's
// run-time errors name lines of the ZEVAREV source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/syntax.h"
#include "tests/backend/layout.h"
#include "tests/test_blocks.h"

namespace dodar {

/// How a name is shown: `Short` as written in the source, `Compiled` as the
/// C name that the generated code uses.
enum class Style { Short, Compiled };

/// The C name of a called or declared name: the builtin prefix for one of
/// the builtin operations, the state prefix for anything else.
std::string mangledName(std::string_view name);

/// The name in the given style.
Doc pretty(Style style, std::string_view name);
/// "1 /*true*/" or "0 /*false*/".
Doc pretty(bool value);
/// One statement; a then/else statement with both branches nested by 4.
Doc pretty(const test::Statement& statement);
/// Each statement of the block preceded by its `#line` directive. Nested
/// then/else statements are walked with an explicit stack, never recursively.
Doc pretty(const test::Block& block);
/// The function of one state, from its head to "ZEVAREV_STATE_END()".
Doc pretty(const test::StateDecl& declaration);
/// The forward declarations of all states, then their functions.
Doc pretty(const Program& program);

/// "#line" and `line` above `element`, at the element's indentation.
Doc prettyWithL(int32_t line, Doc element);
/// A statement preceded by the `#line` directive of its position.
Doc prettyL(const L<test::Statement>& statement);
/// A state's function preceded by the `#line` directive of its declaration.
Doc prettyL(const L<test::StateDecl>& declaration);

}  // namespace dodar
