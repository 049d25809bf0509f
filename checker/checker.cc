// The checker's entry point: the state table, then per declaration its
// duplicate error, the error of a name that C cannot take, its no-return
// error and the errors of its body, then the missing-main error, all in one
// list.
#include "checker/checker.h"

#include <string_view>

#include "checker/control_flow.h"
#include "checker/env.h"
#include "checker/errors.h"
#include "checker/state_names.h"

namespace dodar {

std::vector<ParseError> checkProgram(const std::string& sourceName, const Program& program) {
  const Env env = buildEnv(program);
  BodyWalker walker(env);
  std::vector<ParseError> errors;

  for (const L<StateDecl>& declaration : program.declarations) {
    const StateDecl& state = declaration.unL;
    const std::string_view name = state.name;

    // Every declared name is in the table, so the lookup cannot fail.
    const SourcePos& first = *env.envFunctions.find(state.name);
    if (!(first == declaration.pos)) {
      errors.push_back(checkerError(declaration.pos, "State '" + std::string(name) +
                                                         "' already declared,\n"
                                                         "previous declaration at " +
                                                         showSourcePos(first)));
    }
    if (std::optional<std::string> problem = unusableStateName(name)) {
      errors.push_back(checkerError(declaration.pos, std::move(*problem)));
    }
    if (!walker.containsReturn(state.body)) {
      errors.push_back(checkerError(
          declaration.pos,
          "State '" + std::string(name) + "' contains no return statement, it is an infinite loop."));
    }
    walker.checkStatements(ControlFlow{}, state.body, errors);
  }

  // The error points at the start of the source, which is the name the caller
  // gave us: the caller keeps `sourceName` alive as long as the errors.
  if (!env.envFunctions.contains(std::string_view("main"))) {
    errors.push_back(checkerError(SourcePos(sourceName), "State 'main' not declared."));
  }
  return errors;
}

}  // namespace dodar
