// What a slip of a word or a name was meant as: the keywords and truth
// values, the builtins and the declared states, and how far apart two
// words are, by edits that ignore case.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/keywords.h"
#include "hints/hint_source.h"

namespace dodar::hinting {

/// The words that are not names, the keywords first: a misspelt word is
/// tried on them in this order.
inline constexpr std::array<std::string_view, kKeywords.size() + kTruthValues.size()> kWords = [] {
  std::array<std::string_view, kKeywords.size() + kTruthValues.size()> words{};
  size_t at = 0;
  for (const std::string_view word : kKeywords) words[at++] = word;
  for (const std::string_view word : kTruthValues) words[at++] = word;
  return words;
}();

/// `c` in small letters, for the letters A to Z.
char lower(char c);

/// Whether `a` and `b` are the same word but for the case of their letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

/// Edits (insert, delete, replace, swap two neighbours) from a to b, ignoring
/// case; stops counting above `most`.
int distance(std::string_view a, std::string_view b, int most);

/// How far apart two names may be for one to be taken for a slip of the
/// other: one edit in a short name, two in a longer one.
int slack(std::string_view name);

/// The builtin or declared state closest to `name`, if one is close enough
/// to be taken for a slip; a builtin wins over a state as close.
std::optional<CloseName> closeNameOf(const HintContext& context, const std::string& name);

/// A keyword or a truth value.
bool isKeyword(std::string_view word);

/// A builtin, or a state the program declares.
bool isKnownName(const HintContext& context, std::string_view name);

}  // namespace dodar::hinting
