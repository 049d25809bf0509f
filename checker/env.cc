// Building the state table and resolving names against it.
#include "checker/env.h"

#include "base/builtins.h"

namespace dodar {

Env buildEnv(const Program& program) {
  Env env;
  const NodeList& nodes = program.nodes();
  size_t states = 0;
  for (size_t at = 0; at < nodes.size(); ++at) states += nodes[at].kind == NodeKind::State;
  env.envFunctions.reserve(states);
  // The first entry of a name is kept: later declarations of the same name
  // are the duplicates, reported against this position.
  for (size_t at = 0; at < nodes.size(); ++at) {
    const Node& node = nodes[at];
    if (node.kind == NodeKind::State) env.envFunctions.tryEmplace(node.name(), program.pos(node));
  }
  return env;
}

bool isKnownName(const Env& env, std::string_view name) {
  return isBuiltinName(name) || env.envFunctions.contains(name);
}

}  // namespace dodar
