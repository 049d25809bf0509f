// The registry's rows as a table, and the one place a format is filled in.
#include "base/diagnostic_kind.h"

#include <array>

namespace dodar {

namespace {

constexpr KindInfo kKinds[] = {
#define DIAGNOSTIC_KIND(name, stage, hint, format) \
  {DiagnosticKind::name, #name, DiagnosticStage::stage, KindHint::hint, format},
#include "base/diagnostic_kinds.def"
#undef DIAGNOSTIC_KIND
};

}  // namespace

std::span<const KindInfo> diagnosticKinds() { return kKinds; }

const KindInfo& kindInfo(DiagnosticKind kind) { return kKinds[static_cast<size_t>(kind)]; }

std::optional<DiagnosticKind> kindNamed(std::string_view name) {
  for (const KindInfo& info : kKinds) {
    if (info.name == name) return info.kind;
  }
  return std::nullopt;
}

std::optional<DiagnosticKind> runKindOfText(std::string_view text) {
  for (const KindInfo& info : kKinds) {
    if (info.stage != DiagnosticStage::Run) continue;
    const size_t hole = info.format.find("%s");
    if (hole == std::string_view::npos) {
      if (text == info.format) return info.kind;
      continue;
    }
    const std::string_view before = info.format.substr(0, hole),
                           after = info.format.substr(hole + 2);
    if (text.size() > before.size() + after.size() && text.starts_with(before) &&
        text.ends_with(after)) {
      return info.kind;
    }
  }
  return std::nullopt;
}

std::string renderKind(DiagnosticKind kind, const std::vector<std::string>& texts) {
  const std::string_view format = kindInfo(kind).format;
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next < texts.size()) text += texts[next++];
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

}  // namespace dodar
