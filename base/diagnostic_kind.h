// The kinds of report, from the registry base/diagnostic_kinds.def: their
// names, who reports them, how a hint answers them and the format their
// text is made from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dodar {

enum class DiagnosticKind : uint8_t {
#define DIAGNOSTIC_KIND(name, stage, hint, format) name,
#include "base/diagnostic_kinds.def"
#undef DIAGNOSTIC_KIND
};

enum class DiagnosticStage { Syntax, Check, Run, Input };

/// Whether a rule of the hints answers a kind, or the general hint does, or
/// no checked program can make it.
enum class KindHint { Own, General, Guard };

struct KindInfo {
  DiagnosticKind kind;
  std::string_view name;
  DiagnosticStage stage;
  KindHint hint;
  std::string_view format;
};

/// Every kind, in the order of the registry (which is the order of the enum).
std::span<const KindInfo> diagnosticKinds();
const KindInfo& kindInfo(DiagnosticKind kind);
std::optional<DiagnosticKind> kindNamed(std::string_view name);

/// The run-time error whose message is `text`, as a run's report and a
/// trace's error line give it ("Robot is caught in an endless loop.", "The
/// run was stopped after 100 calls, the most it may make."); nothing for
/// any other text.
std::optional<DiagnosticKind> runKindOfText(std::string_view text);

/// The kind's format with each `%s` replaced by the next of `texts`.
std::string renderKind(DiagnosticKind kind, const std::vector<std::string>& texts);

}  // namespace dodar
