// Finding, outlining, renaming and describing states (see navigation.h).
#include "lsp/navigation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/builtins.h"
#include "lsp/analysis.h"
#include "lsp/protocol.h"

namespace dodar::lsp {

namespace {

// Answers requests about state names by scanning the document's current text afresh; nothing is
// kept between requests. All but documentSymbols start from placeOf and look up the name at its
// offset with nameUseAt, and those that need the other uses walk usesOf, where `declaration` tells
// a declaration from a call. Spans are byte ranges, turned into protocol ranges by location and
// rangeJson. Where there is no name, the lookups return null, while the two rename requests throw
// a Refusal that carries the reason.
enum SymbolKind { kFunctionSymbol = 12 };

// The state name at the request's place, which may be renamed.
NameUse renamable(const Place& place) {
  const std::optional<NameUse> use = nameUseAt(place.text, place.offset);
  if (!use) throw Refusal{kRequestFailed, "There is no state name here to rename."};
  const std::string_view name = textOf(place.text, use->span);
  // Applies to a declaration as well as a call: the use's `declaration` flag is not consulted, so
  // a state declared under a builtin's name cannot be renamed either.
  if (isBuiltinName(name)) {
    throw Refusal{kRequestFailed,
                  "'" + std::string(name) + "' is a builtin operation and cannot be renamed."};
  }
  return *use;
}

}  // namespace

Json definition(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) return nullptr;
  const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
  if (!use) return nullptr;
  Json found = Json::array();
  for (const NameUse& other : usesOf(place->text, textOf(place->text, use->span))) {
    if (other.declaration) found.push_back(location(*place, other.span));
  }
  // A name that is called but declared nowhere gives null, not an empty array.
  return found.empty() ? Json(nullptr) : found;
}

Json references(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) return nullptr;
  const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
  if (!use) return nullptr;
  const std::string_view name = textOf(place->text, use->span);
  // The contains test has to come first: `params` is const, and operator[] on a const Json
  // requires the key to exist. A missing flag counts as false.
  const bool declarations = params.contains("context") &&
                            params["context"].value("includeDeclaration", false);
  Json found = Json::array();
  // A call of a builtin names the builtin, whatever is declared.
  if (isBuiltinName(name) && !use->declaration) {
    for (const NameUse& other : usesOf(place->text, name)) {
      // Declarations stay out even when the context asks for them, since they do not declare what
      // this call runs.
      if (!other.declaration) found.push_back(location(*place, other.span));
    }
    return found;
  }
  for (const NameUse& other : usesOf(place->text, name)) {
    if (!other.declaration || declarations) found.push_back(location(*place, other.span));
  }
  return found;
}

Json documentSymbols(const Documents& documents, const Json& params) {
  const Document* document = documentOf(documents, params);
  if (document == nullptr) return nullptr;
  const std::string_view text = document->text;
  const LineIndex lines(text);
  Json symbols = Json::array();
  for (const NameUse& state : declarations(text)) {
    // The protocol requires selectionRange to lie within range, so a state's extent must contain
    // the span of its name.
    symbols.push_back({{"name", std::string(textOf(text, state.span))},
                       {"kind", kFunctionSymbol},
                       {"range", rangeJson(lines, state.extent)},
                       {"selectionRange", rangeJson(lines, state.span)}});
  }
  return symbols;
}

Json prepareRename(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) return nullptr;
  // The same check as in rename, so both requests agree on which names can be renamed.
  const NameUse use = renamable(*place);
  return {{"range", rangeJson(place->lines, use.span)},
          {"placeholder", std::string(textOf(place->text, use.span))}};
}

Json rename(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) throw Refusal{kRequestFailed, "The document is not open."};
  const NameUse use = renamable(*place);
  const std::string name(textOf(place->text, use.span));
  const std::string newName = params.at("newName");
  if (const std::optional<std::string> why = whyNotAStateName(newName)) {
    throw Refusal{kRequestFailed, "Cannot rename '" + name + "' to '" + newName + "': " + *why};
  }
  Json edits = Json::array();
  // Renaming a state to its own name must skip the clash check, which would find the state's own
  // declaration and refuse. The answer is then an empty list of edits.
  if (newName != name) {
    for (const NameUse& other : usesOf(place->text, newName)) {
      // Only a declaration clashes; calls of a new name that is not declared do not stop the
      // rename.
      if (other.declaration) {
        throw Refusal{kRequestFailed,
                      "Cannot rename '" + name + "' to '" + newName + "': a state '" + newName +
                          "' is already declared on line " +
                          std::to_string(place->lines.positionOf(other.span.start).line + 1) + "."};
      }
    }
    for (const NameUse& other : usesOf(place->text, name)) {
      // Each range is measured in the text as it stands before the rename, as the protocol expects
      // of the edits in one answer, so a longer or shorter name needs no shifting of later ranges.
      edits.push_back({{"range", rangeJson(place->lines, other.span)}, {"newText", newName}});
    }
  }
  return {{"changes", {{place->uri, std::move(edits)}}}};
}

Json hover(const Documents& documents, const Json& params) {
  const std::optional<Place> place = placeOf(documents, params);
  if (!place) return nullptr;
  const std::optional<NameUse> use = nameUseAt(place->text, place->offset);
  if (!use) return nullptr;
  const std::string name(textOf(place->text, use->span));
  std::string value;
  // A declaration that bears a builtin's name is described as a state, in the other branch; only a
  // call shows the builtin's description.
  if (const int builtin = builtinIndex(name); !use->declaration && builtin >= 0) {
    value = "**" + name + "**: builtin operation\n\n" +
            builtinDescription(builtinOperations[static_cast<size_t>(builtin)]);
  } else {
    std::vector<size_t> lines;
    size_t calls = 0;
    for (const NameUse& other : usesOf(place->text, name)) {
      if (other.declaration) {
        lines.push_back(static_cast<size_t>(place->lines.positionOf(other.span.start).line) + 1);
      } else {
        ++calls;
      }
    }
    value = "**state " + name + "**: ";
    if (lines.empty()) {
      value += "not declared";
    } else {
      value += "declared on line " + std::to_string(lines.front());
      for (size_t i = 1; i < lines.size(); ++i)
        value += ", again on line " + std::to_string(lines[i]);
    }
    // Only a count of exactly 1 takes the singular; none reads "called from 0 places".
    value += calls == 1 ? "; called from 1 place"
                        : "; called from " + std::to_string(calls) + " places";
    value += isBuiltinName(name) ? " (each such call is the builtin operation)." : ".";
  }
  return {{"contents", {{"kind", "markdown"}, {"value", value}}},
          {"range", rangeJson(place->lines, use->span)}};
}

}  // namespace dodar::lsp
