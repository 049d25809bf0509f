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

size_t checkProgram(const std::string& sourceName, const Program& program,
                    const std::function<void(ParseError&&)>& report) {
  const Env env = buildEnv(program);
  BodyWalker walker(env);
  size_t count = 0;
  const auto found = [&](ParseError&& error) {
    ++count;
    report(std::move(error));
  };

  const NodeList& nodes = program.nodes();
  size_t index = 0;
  for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); ++index) {
    // Every node outside a body is a State node.
    const Node declaration = *at;
    const std::string_view name = declaration.name();
    const SourcePos pos = program.pos(declaration);

    // Every declared name is in the table, so the lookup cannot fail.
    if (env.repeated[index]) {
      found(checker_message::alreadyDeclared(pos, name, *env.envFunctions.find(name)));
    }
    if (std::optional<UnusableName> fault = unusableStateName(name)) {
      found(checker_message::unusableName(pos, name, *fault));
    }
    // The no-return error comes before the body's own errors; a look over
    // the body's nodes tells it before they are walked.
    if (!BodyWalker::holdsReturn(at)) found(checker_message::noReturn(pos, name));
    walker.checkBody(program, at, found);
  }

  // The error points at the start of the source, which is the name the caller
  // gave us: the caller keeps `sourceName` alive as long as the errors.
  if (!env.envFunctions.contains(std::string_view("main"))) {
    found(checker_message::mainNotDeclared(SourcePos(sourceName)));
  }
  return count;
}

std::vector<ParseError> checkProgram(const std::string& sourceName, const Program& program) {
  std::vector<ParseError> errors;
  checkProgram(sourceName, program,
               [&errors](ParseError&& error) { errors.push_back(std::move(error)); });
  return errors;
}

}  // namespace dodar
