// A state `NAME` becomes the C function ZEVAREV_STATE_NAME, and a call of a
// builtin name becomes the runtime's macro ZEVAREV_BUILTIN_NAME. The runtime
// also writes every state with the macros ZEVAREV_STATE_BEGIN,
// ZEVAREV_STATE_END and ZEVAREV_STATE_FORWARD, so those three suffixes are
// taken as well. Everything else that the parser reads as a name is a C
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

std::optional<UnusableName> unusableStateName(std::string_view name) {
  if (isBuiltinName(name)) return UnusableName::BuiltinName;
  if (std::find(kRuntimeNames.begin(), kRuntimeNames.end(), name) != kRuntimeNames.end()) {
    return UnusableName::RuntimeName;
  }
  if (!isAscii(name)) return UnusableName::OutsideAscii;
  return std::nullopt;
}

}  // namespace dodar
