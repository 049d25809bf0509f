// Building the state table and resolving names against it.
#include "checker/env.h"

#include "base/builtins.h"

namespace dodar {

Env buildEnv(const Program& program) {
  Env env;
  env.envFunctions.reserve(program.nodes().states());
  // The first entry of a name is kept: later declarations of the same name
  // are the duplicates, reported against this position.
  const NodeList& nodes = program.nodes();
  env.repeated.reserve(nodes.states());
  for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); at.skipBody()) {
    if (at->kind == NodeKind::State) {
      env.repeated.push_back(!env.envFunctions.tryEmplace(at->name(), program.pos(*at)));
    }
  }
  return env;
}

bool isKnownName(const Env& env, std::string_view name) {
  return isBuiltinName(name) || env.envFunctions.contains(name);
}

}  // namespace dodar
