// The checker's message texts.
#include "checker/messages.h"

#include <string>

namespace dodar::checker_message {

namespace {

ParseError error(const SourcePos& at, std::string text) {
  return ParseError(at, Message{MessageKind::Message, std::move(text)});
}

// The trailing space lets callers append the rest of the sentence directly: state("main") + "not
// declared." gives "State 'main' not declared."
std::string state(std::string_view name) { return "State '" + std::string(name) + "' "; }

}  // namespace

ParseError alreadyDeclared(const SourcePos& at, std::string_view name, const SourcePos& first) {
  return error(at, state(name) + "already declared,\nprevious declaration at " +
                       showSourcePos(first));
}

ParseError unusableName(const SourcePos& at, std::string_view name, UnusableName fault) {
  // The switch sets a reason for each of the three faults; the empty start value keeps the pointer
  // valid for the concatenation below.
  const char* reason = "";
  switch (fault) {
    case UnusableName::BuiltinName: reason = "has the name of a builtin operation."; break;
    case UnusableName::RuntimeName:
      reason = "has a name that the generated C code reserves.";
      break;
    case UnusableName::OutsideAscii:
      reason = "has a name with a character outside ASCII.";
      break;
  }
  return error(at, state(name) + reason);
}

ParseError noReturn(const SourcePos& at, std::string_view name) {
  return error(at, state(name) + "contains no return statement, it is an infinite loop.");
}

ParseError unreachable(const SourcePos& at) { return error(at, "Unreachable statement"); }

ParseError notDeclared(const SourcePos& at, std::string_view name) {
  return error(at, state(name) + "not declared.");
}

ParseError noCallResult(const SourcePos& at) {
  return error(at, "There is no call result for then/else statement.");
}

// Has the same text as a call of an undeclared state named main, so only the position differs.
ParseError mainNotDeclared(const SourcePos& at) { return notDeclared(at, "main"); }

}  // namespace dodar::checker_message
