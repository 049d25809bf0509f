// Completions and quick fixes (see suggestions.h).
#include "lsp/suggestions.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/builtins.h"
#include "lsp/analysis.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"

namespace dodar::lsp {

namespace {

// Works out what the user could write next: completion items picked by what the grammar expects at
// the cursor, and quick fixes made from the hints of diagnostics. Both requests find the document
// first and answer null without one, then compute everything afresh from its text, keeping nothing
// between requests. The numbers in the enum are the protocol's own for the kinds of completion
// items.
enum CompletionKind { kFunctionItem = 3, kKeywordItem = 14 };

}  // namespace

Json completion(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) return nullptr;
  Json items = Json::array();
  const auto keywords = [&](std::initializer_list<const char*> words) {
    for (const char* word : words) items.push_back({{"label", word}, {"kind", kKeywordItem}});
  };
  const Expecting expecting = expectedAt(place->text, place->offset);
  // Typing a space asks only after `call` and `return`: elsewhere a list
  // of keywords after every space would be in the way.
  const bool bySpace = params.contains("context") && params["context"].is_object() &&
                       params["context"].value("triggerKind", 1) == 2;
  // Trigger kind 2 means a typed trigger character; a missing context or kind counts as asked for
  // by hand and gets the full list.
  if (bySpace && expecting != Expecting::CalledName && expecting != Expecting::TruthValue) {
    return {{"isIncomplete", false}, {"items", Json::array()}};
  }
  switch (expecting) {
    case Expecting::CalledName: {
      std::set<std::string_view> seen;
      for (const NameUse& state : declarations(place->text)) {
        const std::string_view name = textOf(place->text, state.span);
        // A state named like a builtin is skipped, as the loop below lists that name. Of states
        // declared twice only the first is kept, so the line shown is that of the first
        // declaration.
        if (isBuiltinName(name) || !seen.insert(name).second) continue;
        items.push_back(
            {{"label", std::string(name)},
             {"kind", kFunctionItem},
             {"detail", "state, line " +
                            std::to_string(place->lines.positionOf(state.span.start).line + 1)}});
      }
      for (const BuiltinOperation& builtin : builtinOperations) {
        items.push_back({{"label", std::string(builtin.name)},
                         {"kind", kFunctionItem},
                         {"detail", "builtin operation"},
                         {"documentation", builtinDescription(builtin)}});
      }
      break;
    }
    case Expecting::NewName: break;
    case Expecting::TruthValue: keywords({"true", "false"}); break;
    case Expecting::Declaration: keywords({"state"}); break;
    case Expecting::Statement: keywords({"call", "then", "return"}); break;
    case Expecting::StatementOrElse: keywords({"call", "then", "else", "return"}); break;
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

Json codeActions(const Documents& documents, const Json& params) {
  const Document* document = documentOf(documents, params);
  if (document == nullptr) return nullptr;
  const std::string& uri = params.at("textDocument").at("uri").get_ref<const std::string&>();
  const std::string_view text = document->text;
  Json actions = Json::array();
  // Tested before the index is built and the text diagnosed, so an oversized document costs
  // neither.
  if (text.size() > kLargestDocument) return actions;
  const LineIndex lines(text);
  const Json& range = params.at("range");
  const size_t from = lines.offsetOf(positionFrom(range.at("start")));
  // A range that ends before it starts shrinks to its start: offsets 10 to 4 become 10 to 10.
  const size_t to = std::max(from, lines.offsetOf(positionFrom(range.at("end"))));
  // Both ends count as touching, so a bare cursor works: at offset 8 it touches the span 5 to 8,
  // since 5 <= 8 and 8 <= 8.
  const auto touches = [&](const Span& span) { return span.start <= to && from <= span.end; };
  for (const Diagnostic& diagnostic : diagnose(text, kMostDiagnostics)) {
    if (!diagnostic.hint || !diagnostic.hint->replacement) continue;
    // The hint may point elsewhere than the error, so the fix is offered from either place.
    if (!touches(diagnostic.span) && !touches(diagnostic.hint->span)) continue;
    const std::string& replacement = *diagnostic.hint->replacement;
    const bool inserts = diagnostic.hint->span.start == diagnostic.hint->span.end;
    // An empty replacement is tested first, so it is titled a removal whatever its span; an empty
    // span with text to add is an insertion.
    const std::string title = replacement.empty() ? "Remove it, as the hint says"
                              : inserts           ? "Insert `" + replacement + "`, as the hint says"
                                        : "Change to `" + replacement + "`, as the hint says";
    actions.push_back({{"title", title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", Json::array({diagnosticJson(lines, diagnostic)})},
                       {"edit",
                        {{"changes",
                          {{uri, Json::array({{{"range", rangeJson(lines, diagnostic.hint->span)},
                                               {"newText", replacement}}})}}}}}});
  }
  return actions;
}

}  // namespace dodar::lsp
