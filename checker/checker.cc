// The checker's entry point: the state table, then per declaration its
// duplicate error, the error of a name that C cannot take, its no-return
// error and the errors of its body, then the missing-main error, all in one
// list.
#include "checker/checker.h"

#include <cstddef>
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

  const NodeList& nodes = program.nodes();
  size_t index = 0;
  for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); ++index) {
    // Every node outside a body is a State node.
    const Node declaration = *at;
    const std::string_view name = declaration.name();
    const SourcePos pos = program.pos(declaration);

    // Every declared name is in the table, so the lookup cannot fail.
    if (env.repeated[index]) {
      errors.push_back(checker_message::alreadyDeclared(pos, name, *env.envFunctions.find(name)));
    }
    if (std::optional<UnusableName> fault = unusableStateName(name)) {
      errors.push_back(checker_message::unusableName(pos, name, *fault));
    }
    // The body's own errors follow its no-return error, which is known only
    // once the body has been walked.
    const size_t bodyErrors = errors.size();
    if (!walker.checkBody(program, at, errors).anyReturn) {
      errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(bodyErrors),
                    checker_message::noReturn(pos, name));
    }
  }

  // The error points at the start of the source, which is the name the caller
  // gave us: the caller keeps `sourceName` alive as long as the errors.
  if (!env.envFunctions.contains(std::string_view("main"))) {
    errors.push_back(checker_message::mainNotDeclared(SourcePos(sourceName)));
  }
  return errors;
}

}  // namespace dodar
