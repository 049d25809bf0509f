// What a slip was meant as (see near_names.h): the distance of two words by
// edits, and the builtin or state closest to a name, found once for each
// name of a check.
#include "hints/near_names.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/builtins.h"

namespace dodar::hinting {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Only the cells of the table within `most` of its diagonal can hold
// `most` or less, so only they are worked out, on three rows that live on
// the stack: a misspelt name is compared with every state of the program,
// and a program may have thousands.
int distance(std::string_view a, std::string_view b, int most) {
  constexpr int kLongest = 64;
  if (a.size() > kLongest || b.size() > kLongest || most < 0) return most + 1;
  const int n = static_cast<int>(a.size());
  const int m = static_cast<int>(b.size());
  if (std::abs(n - m) > most) return most + 1;
  const int over = most + 1;
  // The rows i - 2, i - 1 and i, taking turns in one buffer. A cell just
  // outside the band holds `over`, which is all a neighbour needs of it.
  std::array<std::array<int, kLongest + 2>, 3> rows;
  int* before = rows[0].data();
  int* previous = rows[1].data();
  int* current = rows[2].data();
  for (int j = 0; j <= m + 1; ++j) previous[j] = std::min(j, over);
  for (int i = 1; i <= n; ++i) {
    const int from = std::max(1, i - most);
    const int to = std::min(m, i + most);
    current[0] = std::min(i, over);
    current[from - 1] = from == 1 ? current[0] : over;
    current[to + 1] = over;
    int best = current[0];
    for (int j = from; j <= to; ++j) {
      const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) &&
          lower(a[i - 2]) == lower(b[j - 1])) {
        d = std::min(d, before[j - 2] + 1);
      }
      current[j] = std::min(d, over);
      best = std::min(best, current[j]);
    }
    if (best > most) return over;
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

int slack(std::string_view name) { return name.size() >= 6 ? 2 : 1; }

std::optional<CloseName> closeNameOf(const HintContext& context, const std::string& name) {
  const DeclaredStates& states = declaredStates(context, context.source.facts().scanned);
  auto& known = context.source.facts().closeNames;
  if (const auto found = known.find(name); found != known.end()) return found->second;
  std::optional<CloseName> best;
  int bestDistance = slack(name) + 1;
  for (const std::string_view builtin : builtinNames) {
    const int d = distance(name, builtin, slack(name));
    if (d < bestDistance) {
      best = CloseName{std::string(builtin), true, 0};
      bestDistance = d;
    }
  }
  for (const auto& [state, at] : states) {
    const int d = distance(name, state, slack(name));
    if (d < bestDistance) {
      best = CloseName{state, false, at.first};
      bestDistance = d;
    }
  }
  known.emplace(name, best);
  return best;
}

bool isKeyword(std::string_view word) {
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool isKnownName(const HintContext& context, std::string_view name) {
  if (isBuiltinName(name)) return true;
  for (const auto& [state, at] : declaredStates(context, context.source.facts().scanned)) {
    if (state == name) return true;
  }
  return false;
}

}  // namespace dodar::hinting
