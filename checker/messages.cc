// The checker's reports: each a kind of the registry with the state's name.
#include "checker/messages.h"

#include <string>

namespace dodar::checker_message {

namespace {

ParseError named(const SourcePos& at, DiagnosticKind kind, std::string_view name) {
  return ParseError(at, kind, {std::string(name)});
}

}  // namespace

ParseError alreadyDeclared(const SourcePos& at, std::string_view name, const SourcePos& first) {
  return ParseError(at, DiagnosticKind::StateDeclaredTwice,
                    {std::string(name), showSourcePos(first)});
}

ParseError unusableName(const SourcePos& at, std::string_view name, UnusableName fault) {
  switch (fault) {
    case UnusableName::BuiltinName: return named(at, DiagnosticKind::StateNamedLikeBuiltin, name);
    case UnusableName::RuntimeName: return named(at, DiagnosticKind::StateNameReserved, name);
    case UnusableName::OutsideAscii: break;
  }
  return named(at, DiagnosticKind::StateNameOutsideAscii, name);
}

ParseError noReturn(const SourcePos& at, std::string_view name) {
  return named(at, DiagnosticKind::NoReturn, name);
}

ParseError unreachable(const SourcePos& at) {
  return ParseError(at, DiagnosticKind::UnreachableStatement);
}

ParseError notDeclared(const SourcePos& at, std::string_view name) {
  return named(at, DiagnosticKind::StateNotDeclared, name);
}

ParseError noCallResult(const SourcePos& at) {
  return ParseError(at, DiagnosticKind::NoCallResult);
}

ParseError mainNotDeclared(const SourcePos& at) {
  return ParseError(at, DiagnosticKind::MainNotDeclared, {"main"});
}

}  // namespace dodar::checker_message
