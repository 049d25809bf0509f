// The complete C file: the simulator runtime, a `#line` directive that points
// gcc at the ZEVAREV source, then the program's forward declarations and
// state functions.
//
// The text is written line by line in one loop over the program's nodes,
// each line as its indentation in spaces and its content, lines separated by
// line feeds; the depth of the open then statements gives the indentation.
// (The tests state the same text element by element as layout documents, in
// tests/backend/pretty.h, and compare the two.) The same walk either counts
// the bytes of the text or writes them into one fixed buffer that is handed
// on whenever it is full: the text of a large source is a few times its size,
// and is never held whole.
#include "backend/codegen.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "backend/c_quote.h"
#include "backend/prelude.h"
#include "base/builtins.h"

namespace dodar {

namespace {

constexpr size_t kIndent = 4;

/// Counts the bytes of the text instead of writing them.
struct CountingSink {
  uint64_t size = 0;
};

/// Gathers the text and hands it to `emit` a full piece of
/// `kCFilePieceSize` bytes at a time; `finish` hands on the rest. The
/// buffer holds two pieces, so that up to a whole piece can be written at
/// its end at any time without a check on every byte.
class PieceSink {
 public:
  explicit PieceSink(const std::function<void(std::string_view)>& emit)
      : emit_(emit), buffer_(std::make_unique_for_overwrite<char[]>(2 * kCFilePieceSize)) {}

  /// Where the next bytes go; room for `kCFilePieceSize` of them.
  char* room() { return buffer_.get() + used_; }

  /// Takes the bytes written at `room()` up to `end`.
  void wrote(const char* end) {
    used_ = static_cast<size_t>(end - buffer_.get());
    if (used_ >= kCFilePieceSize) {
      emit_(std::string_view(buffer_.get(), kCFilePieceSize));
      used_ -= kCFilePieceSize;
      std::memmove(buffer_.get(), buffer_.get() + kCFilePieceSize, used_);
    }
  }

  void finish() {
    if (used_ > 0) emit_(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

 private:
  const std::function<void(std::string_view)>& emit_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;  // always less than a piece between writes
};

/// A line number in decimal, of at most 10 digits.
struct Number {
  int32_t value;
};
constexpr size_t kLongestNumber = 10;

char* append(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* append(char* at, Number number) {
  char digits[kLongestNumber];
  char* first = digits + kLongestNumber;
  uint32_t rest = static_cast<uint32_t>(number.value);
  do {
    *--first = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  const size_t count = static_cast<size_t>(digits + kLongestNumber - first);
  std::memcpy(at, first, count);
  return at + count;
}

size_t longest(std::string_view text) { return text.size(); }
size_t longest(Number) { return kLongestNumber; }

size_t length(std::string_view text) { return text.size(); }
size_t length(Number number) {
  size_t digits = 1;
  for (uint32_t rest = static_cast<uint32_t>(number.value); rest >= 10; rest /= 10) ++digits;
  return digits;
}

/// Writes the lines of the text, separating them by line feeds. A line that
/// fits in a piece is written in one go; a longer one (a name of megabytes,
/// or indentation as deep) part by part.
template <class Sink>
class LineWriter {
 public:
  explicit LineWriter(Sink& sink) : sink_(sink) {}

  /// A line of `indent` spaces and then `parts`, each a text or a Number.
  template <class... Parts>
  void line(size_t indent, const Parts&... parts) {
    if constexpr (std::is_same_v<Sink, CountingSink>) {
      sink_.size += (first_ ? 0 : 1) + indent + (length(parts) + ... + 0);
      first_ = false;
    } else {
      write(indent, parts...);
    }
  }

  /// A name in its C form: the builtin prefix for a builtin operation, the
  /// state prefix for anything else.
  static std::string_view prefix(std::string_view name) {
    return isBuiltinName(name) ? "ZEVAREV_BUILTIN_" : "ZEVAREV_STATE_";
  }

 private:
  template <class... Parts>
  void write(size_t indent, const Parts&... parts) {
    const size_t longestLine = 1 + indent + (longest(parts) + ... + 0);
    if (longestLine > kCFilePieceSize) {
      longLine(indent, parts...);
      return;
    }
    char* at = sink_.room();
    if (!first_) *at++ = '\n';
    first_ = false;
    std::memset(at, ' ', indent);
    at += indent;
    ((at = append(at, parts)), ...);
    sink_.wrote(at);
  }

  template <class... Parts>
  void longLine(size_t indent, const Parts&... parts) {
    if (!first_) put("\n");
    first_ = false;
    for (size_t left = indent; left > 0;) {
      const size_t part = std::min(left, kCFilePieceSize);
      char* at = sink_.room();
      std::memset(at, ' ', part);
      sink_.wrote(at + part);
      left -= part;
    }
    (put(parts), ...);
  }

  void put(Number number) { sink_.wrote(append(sink_.room(), number)); }
  void put(std::string_view text) {
    while (!text.empty()) {
      const size_t part = std::min(text.size(), kCFilePieceSize);
      sink_.wrote(append(sink_.room(), text.substr(0, part)));
      text.remove_prefix(part);
    }
  }

  Sink& sink_;
  bool first_ = true;
};

template <class Sink>
void writeCFile(Sink& sink, std::string_view sourcePath, const Program& program) {
  const NodeList& nodes = program.nodes();
  using Writer = LineWriter<Sink>;
  Writer out(sink);
  out.line(0, preludeText());
  out.line(0, "#line 1 ", std::string_view(quoteCString(sourcePath)));
  out.line(0, "/* declarations */\n");
  for (const Node& node : nodes) {
    if (node.kind != NodeKind::State) continue;
    out.line(0, "#line ", Number{node.line});
    out.line(0, "ZEVAREV_STATE_FORWARD(", Writer::prefix(node.name()), node.name(), ");");
  }
  out.line(0, "\n/* implementation */\n");
  // Each statement is preceded by its `#line` directive; the branches of a
  // then/else statement stand 4 deeper than the statement.
  size_t indent = 0;
  for (const Node& node : nodes) {
    switch (node.kind) {
      case NodeKind::State:
        out.line(0, "#line ", Number{node.line});
        out.line(0, "ZEVAREV_STATE_BEGIN(", Writer::prefix(node.name()), node.name(), ")");
        indent = kIndent;
        break;
      case NodeKind::Call:
        out.line(indent, "#line ", Number{node.line});
        out.line(indent, "ZEVAREV_CALL(", Writer::prefix(node.name()), node.name(), ");");
        break;
      case NodeKind::Return:
        out.line(indent, "#line ", Number{node.line});
        out.line(indent, node.value ? "ZEVAREV_RETURN(1 /*true*/);" : "ZEVAREV_RETURN(0 /*false*/);");
        break;
      case NodeKind::Then:
        out.line(indent, "#line ", Number{node.line});
        out.line(indent, "ZEVAREV_IF {");
        indent += kIndent;
        break;
      case NodeKind::Else:
        out.line(indent - kIndent, "} else {");
        break;
      case NodeKind::EndIf:
        indent -= kIndent;
        out.line(indent, "}");
        break;
      case NodeKind::EndState:
        out.line(0, "ZEVAREV_STATE_END()\n");
        break;
    }
  }
  out.line(0, "\n");
}

}  // namespace

uint64_t cFileSize(std::string_view sourcePath, const Program& program) {
  CountingSink counter;
  writeCFile(counter, sourcePath, program);
  return counter.size;
}

uint64_t cFileSizeBound(std::string_view sourcePath, const Program& program) {
  const NodeList& nodes = program.nodes();
  // Past this depth the product below could overflow; such nesting is rare
  // enough to be counted exactly.
  constexpr size_t kDeepest = size_t{1} << 24;
  if (nodes.deepestThen() >= kDeepest) return UINT64_MAX;
  // No line of the text but the prelude's is longer than 64 bytes besides
  // its indentation and its name: "ZEVAREV_STATE_FORWARD(" and the longer
  // prefix, "ZEVAREV_BUILTIN_", with ");" take 40, and a `#line` directive
  // with its line feed at most 17. A statement has two lines, its directive
  // and itself, indented at most 4 deeper than the deepest then statement;
  // a state has four, its directive and forward declaration besides its own,
  // and its name twice.
  constexpr uint64_t kLine = 64;
  const uint64_t indent = kIndent * (nodes.deepestThen() + 1);
  const uint64_t fixed = preludeText().size() + quoteCString(sourcePath).size() + 4 * kLine;
  return fixed + nodes.size() * 2 * (kLine + indent) + nodes.states() * 2 * kLine +
         2 * nodes.nameBytes();
}

void emitCFile(std::string_view sourcePath, const Program& program,
               const std::function<void(std::string_view piece)>& emit) {
  PieceSink sink(emit);
  writeCFile(sink, sourcePath, program);
  sink.finish();
}

}  // namespace dodar
