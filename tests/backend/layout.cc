// Layout documents: composition by moving lines between documents, nesting by
// a per-document shift, and rendering into one preallocated string.
#include "tests/backend/layout.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace dodar {

static_assert(std::is_nothrow_move_constructible_v<Doc>,
              "vectors of documents must move documents, never copy them");

void Doc::appendLines(Doc&& other) {
  const int64_t offset = other.shift_ - shift_;
  for (auto line = other.front_.rbegin(); line != other.front_.rend(); ++line) {
    back_.push_back(Line{line->indent + offset, std::move(line->content)});
  }
  for (Line& line : other.back_)
    back_.push_back(Line{line.indent + offset, std::move(line.content)});
  other = Doc();
}

void Doc::prependLines(Doc&& other) {
  const int64_t offset = other.shift_ - shift_;
  for (auto line = other.back_.rbegin(); line != other.back_.rend(); ++line) {
    front_.push_back(Line{line->indent + offset, std::move(line->content)});
  }
  for (Line& line : other.front_)
    front_.push_back(Line{line.indent + offset, std::move(line.content)});
  other = Doc();
}

Doc text(std::string content) {
  Doc doc;
  doc.back_.push_back(Doc::Line{0, std::move(content)});
  return doc;
}

Doc Doc::join(Doc a, Doc b, std::string_view separator) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // The first line of b joins the last line of a; the others follow it.
  Line& last = a.back_.empty() ? a.front_.front() : a.back_.back();
  bool first = true;
  const int64_t offset = b.shift_ - a.shift_;
  b.forEachLine([&](const Line& line) {
    if (first) {
      last.content.append(separator);
      last.content.append(line.content);
      first = false;
    } else {
      a.back_.push_back(Line{line.indent + offset, line.content});
    }
  });
  return a;
}

Doc beside(Doc a, Doc b) { return Doc::join(std::move(a), std::move(b), ""); }

Doc besideSpaced(Doc a, Doc b) { return Doc::join(std::move(a), std::move(b), " "); }

Doc above(Doc a, Doc b) {
  if (a.lineCount() >= b.lineCount()) {
    a.appendLines(std::move(b));
    return a;
  }
  b.prependLines(std::move(a));
  return b;
}

Doc nest(int64_t columns, Doc a) {
  a.shift_ += columns;
  return a;
}

Doc verticalList(std::vector<Doc> docs) {
  Doc result;
  for (Doc& doc : docs) result = above(std::move(result), std::move(doc));
  return result;
}

std::string render(const Doc& doc) {
  // The exact size first: a document of deeply nested statements can be far
  // larger than memory, and should fail at once rather than after growing.
  std::string out;
  uint64_t size = 0;
  doc.forEachLine([&](const Doc::Line& line) {
    size += static_cast<uint64_t>(doc.indentOf(line)) + line.content.size() + 1;
    if (size > out.max_size()) throw std::length_error("rendered document too large");
  });
  if (size > 0) out.reserve(size - 1);
  bool first = true;
  doc.forEachLine([&](const Doc::Line& line) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(static_cast<size_t>(doc.indentOf(line)), ' ');
    out.append(line.content);
  });
  return out;
}

}  // namespace dodar
