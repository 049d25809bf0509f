// The reading of the source for the hints (see hint_source.h): the comments
// blanked out once, the lines' starts, offsets and positions in the
// compiler's columns, the tokens around a place, and the declared states.
#include "hints/hint_source.h"

#include <algorithm>
#include <memory>

#include "frontend/char_class.h"

namespace dodar {

namespace hinting {

// Walks the line until the column is reached. A column inside a tab gives the byte after it: in
// "\tx" the tab leads from column 1 to 9, so column 5 gives offset 1. A column beyond the line
// gives its size.
size_t offsetOf(std::string_view text, int column) {
  int at = 1;
  size_t offset = 0;
  while (offset < text.size() && at < column) {
    at = text[offset] == '\t' ? (at - 1) / 8 * 8 + 9 : at + 1;
    ++offset;
  }
  return offset;
}

int columnOf(std::string_view text, size_t offset) {
  int column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    column = text[i] == '\t' ? (column - 1) / 8 * 8 + 9 : column + 1;
  }
  return column;
}

namespace {

// Each comment byte is overwritten in place, never removed, so an offset means the same byte in
// the source and in the blanked text. The other scans rely on this.
Scanned scanComments(std::string_view source) {
  Scanned scanned{std::string(source), {}};
  std::string& text = scanned.text;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t start = i;
      bool holdsOpener = false;
      text[i] = text[i + 1] = ' ';
      i += 2;
      while (i < text.size() && text.compare(i, 2, "*/") != 0) {
        if (text.compare(i, 2, "/*") == 0) holdsOpener = true;
        if (text[i] != '\n') text[i] = ' ';
        ++i;
      }
      const bool closed = i < text.size();
      if (closed) {
        text[i] = text[i + 1] = ' ';
        i += 2;
      }
      scanned.blockComments.push_back({start, i, closed, holdsOpener});
    } else {
      ++i;
    }
  }
  return scanned;
}

bool isBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

}  // namespace hinting

HintSource::HintSource(std::string_view text) : text_(text) {}
HintSource::~HintSource() = default;

// Built at the first call and kept behind a mutable pointer, so that const readers share it.
// `lineStarts` has at least one entry, even for an empty source.
HintSource::Facts& HintSource::facts() const {
  if (!facts_) {
    facts_ = std::make_unique<Facts>();
    facts_->scanned = hinting::scanComments(text_);
    // The compiler's line 1 starts after a byte order mark.
    facts_->lineStarts.push_back(text_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\n') facts_->lineStarts.push_back(i + 1);
    }
  }
  return *facts_;
}

namespace hinting {

std::string_view lineOf(const HintSource& source, int line) {
  const std::vector<size_t>& starts = source.facts().lineStarts;
  // The view returned here has a null pointer, unlike that of an empty line within the source;
  // `sourceOffset` tells the two apart by it.
  if (line < 1 || static_cast<size_t>(line) > starts.size()) return {};
  const std::string_view text = source.text();
  const size_t start = starts[static_cast<size_t>(line) - 1];
  const size_t end = static_cast<size_t>(line) < starts.size()
                         ? starts[static_cast<size_t>(line)] - 1
                         : text.size();
  std::string_view found = text.substr(start, end - start);
  if (found.ends_with('\r')) found.remove_suffix(1);
  return found;
}

size_t sourceOffset(const HintSource& source, int line, int column) {
  const std::string_view text = lineOf(source, line);
  if (text.data() == nullptr) return source.text().size();
  return static_cast<size_t>(text.data() - source.text().data()) + offsetOf(text, column);
}

std::pair<int, int> positionOf(const HintSource& source, size_t offset) {
  const std::vector<size_t>& starts = source.facts().lineStarts;
  offset = std::max(offset, starts.front());
  const size_t line =
      static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  const size_t start = starts[line - 1];
  return {static_cast<int>(line), columnOf(source.text().substr(start), offset - start)};
}

std::pair<char, size_t> previousSignificant(const std::string& text, size_t offset) {
  size_t i = std::min(offset, text.size());
  while (i > 0) {
    --i;
    const char c = text[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return {c, i};
  }
  return {0, std::string::npos};
}

std::string_view wordBefore(const std::string& text, size_t end) {
  size_t start = end;
  while (start > 0 && isNameChar(text[start - 1])) --start;
  return std::string_view(text).substr(start, end - start);
}

const DeclaredStates& declaredStates(const HintContext& context, const Scanned& scanned) {
  HintSource::Facts& facts = context.source.facts();
  // The flag is needed beside the pointer because a null program, a source that did not parse, is
  // a valid key too.
  if (facts.statesKnown && facts.statesOf == context.program) return facts.states;
  facts.statesKnown = true;
  facts.statesOf = context.program;
  // The close names were found for the former program, so they go when the states are found anew.
  facts.closeNames.clear();
  DeclaredStates& states = facts.states;
  states.clear();
  if (context.program != nullptr) {
    const NodeList& nodes = context.program->nodes();
    for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); ++at) {
      const Node node = *at;
      if (node.kind == NodeKind::State) {
        states.emplace_back(std::string(node.name()), std::make_pair(node.line, node.column));
      }
    }
    return states;
  }
  const std::string& text = scanned.text;
  size_t at = 0;
  while ((at = text.find("state", at)) != std::string::npos) {
    const bool starts = at == 0 || !isNameChar(text[at - 1]);
    size_t name = at + 5;
    // The next search begins just after this "state" whatever the checks below decide, so the loop
    // moves on even when they reject the word, as in `estate` or `state2`.
    at = name;
    if (!starts || name >= text.size() || isNameChar(text[name])) continue;
    while (name < text.size() &&
           (text[name] == ' ' || text[name] == '\t' || text[name] == '\n' || text[name] == '\r')) {
      ++name;
    }
    size_t end = name;
    while (end < text.size() && isNameChar(text[end])) ++end;
    if (end > name) {
      states.emplace_back(text.substr(name, end - name), positionOf(context.source, name));
    }
  }
  return states;
}

std::string_view tokenAt(const std::string& text, size_t offset) {
  if (offset >= text.size()) return {};
  size_t end = offset;
  if (isNameChar(text[offset])) {
    while (end < text.size() && isNameChar(text[end])) ++end;
  } else {
    // At the last byte `substr` gives one character, which matches no pair, so the token cannot
    // run past the text.
    const std::string_view two = std::string_view(text).substr(offset, 2);
    end = offset + (two == "//" || two == "/*" || two == "*/" || two == "--" ? 2 : 1);
  }
  return std::string_view(text).substr(offset, end - offset);
}

size_t nextTokenFrom(const std::string& text, size_t offset) {
  while (offset < text.size() && isBlankByte(text[offset])) ++offset;
  return offset;
}

// From offset 9 of `call walk`, the last significant byte is the `k` at 8, and the walk back over
// name characters gives 5. A byte that is no name character gives its own offset.
size_t tokenBefore(const std::string& text, size_t offset) {
  const auto [c, at] = previousSignificant(text, offset);
  if (at == std::string::npos) return at;
  if (!isNameChar(c)) return at;
  size_t start = at;
  while (start > 0 && isNameChar(text[start - 1])) --start;
  return start;
}

}  // namespace hinting

}  // namespace dodar
