// A state `NAME` becomes the C function ZEVAREV_STATE_NAME, and a call of a
// builtin name becomes the runtime's macro ZEVAREV_BUILTIN_NAME. The runtime
// also writes every state with the macros ZEVAREV_STATE_BEGIN,
// ZEVAREV_STATE_END and ZEVAREV_STATE_FORWARD, so those three suffixes are
// taken as well. Everything else that the lexer reads as a name is a C
// identifier once prefixed.
#include "checker/state_names.h"

#include <algorithm>
#include <array>

#include "base/builtins.h"

namespace dodar {

namespace {

constexpr std::array<std::string_view, 3> kRuntimeNames = {"BEGIN", "END", "FORWARD"};

bool isAscii(std::string_view name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}

}  // namespace

// Which of the three faults the name has, if any; the message is only made
// for a name that has one, since every declaration asks.
std::optional<std::string> unusableStateName(std::string_view name) {
  const char* fault = nullptr;
  if (isBuiltinName(name)) {
    fault = "has the name of a builtin operation.";
  } else if (std::find(kRuntimeNames.begin(), kRuntimeNames.end(), name) != kRuntimeNames.end()) {
    fault = "has a name that the generated C code reserves.";
  } else if (!isAscii(name)) {
    fault = "has a name with a character outside ASCII.";
  } else {
    return std::nullopt;
  }
  return "State '" + std::string(name) + "' " + fault;
}

}  // namespace dodar
