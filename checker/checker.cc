// The checker's entry point: the state table, then per declaration its
// duplicate error, the error of a name that C cannot take, its no-return
// error and the errors of its body, then the missing-main error, all in one
// list.
#include "checker/checker.h"

#include <optional>
#include <string_view>

#include "checker/control_flow.h"
#include "checker/env.h"
#include "checker/messages.h"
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
      errors.push_back(checker_message::alreadyDeclared(declaration.pos, name, first));
    }
    if (std::optional<UnusableName> fault = unusableStateName(name)) {
      errors.push_back(checker_message::unusableName(declaration.pos, name, *fault));
    }
    if (!walker.containsReturn(state.body)) {
      errors.push_back(checker_message::noReturn(declaration.pos, name));
    }
    walker.checkStatements(ControlFlow{}, state.body, errors);
  }

  // The error points at the start of the source, which is the name the caller
  // gave us: the caller keeps `sourceName` alive as long as the errors.
  if (!env.envFunctions.contains(std::string_view("main"))) {
    errors.push_back(checker_message::mainNotDeclared(SourcePos(sourceName)));
  }
  return errors;
}

}  // namespace dodar
