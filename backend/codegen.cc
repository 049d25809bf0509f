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
#include "base/builtins.h"
#include "runtime/prelude.h"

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
      : emit_(emit), buffer_(new char[2 * kCFilePieceSize]) {}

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

/// The decimal text of line numbers. They mostly come in order, a few
/// statements to a line: the text of the last one is kept, and the next is
/// counted up from it.
class LineNumberText {
 public:
  std::string_view of(int32_t line) {
    const auto value = static_cast<uint32_t>(line);
    if (value != last_) {
      if (value == last_ + 1 && last_ != UINT32_MAX) {
        countUp();
      } else {
        write(value);
      }
      last_ = value;
    }
    return std::string_view(digits_ + first_, kDigits - first_);
  }

 private:
  static constexpr size_t kDigits = 10;  // enough for any uint32_t

  void countUp() {
    size_t at = kDigits;
    while (at > first_ && digits_[at - 1] == '9') digits_[--at] = '0';
    if (at > first_) {
      ++digits_[at - 1];
    } else {
      digits_[--first_] = '1';
    }
  }

  void write(uint32_t value) {
    first_ = kDigits;
    do {
      digits_[--first_] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
  }

  char digits_[kDigits] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  size_t first_ = kDigits - 1;
  uint32_t last_ = 0;
};

char* append(char* at, std::string_view text) {
  // Most texts here are names of a few bytes: two overlapping copies of a
  // fixed size beat a call of the library's copy.
  const size_t size = text.size();
  const char* from = text.data();
  if (size >= 8 && size <= 16) {
    std::memcpy(at, from, 8);
    std::memcpy(at + size - 8, from + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(at, from, 4);
    std::memcpy(at + size - 4, from + size - 4, 4);
  } else if (size < 4) {
    for (size_t i = 0; i < size; ++i) at[i] = from[i];
  } else {
    std::memcpy(at, from, size);
  }
  return at + size;
}

/// A fixed text, whose length is known where it is written.
template <size_t N>
char* append(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

size_t length(std::string_view text) { return text.size(); }
template <size_t N>
size_t length(const char (&)[N]) {
  return N - 1;
}

/// Writes the lines of the text, separating them by line feeds. A line that
/// fits in a piece is written in one go; a longer one (a name of megabytes,
/// or indentation as deep) part by part.
template <class Sink>
class LineWriter {
 public:
  explicit LineWriter(Sink& sink) : sink_(sink) {}

  /// A line of `indent` spaces and then `parts`, texts one and all.
  template <class... Parts>
  void line(size_t indent, const Parts&... parts) {
    if constexpr (std::is_same_v<Sink, CountingSink>) {
      sink_.size += (first_ ? 0 : 1) + indent + (length(parts) + ... + 0);
      first_ = false;
    } else {
      write(indent, parts...);
    }
  }

  /// The `#line` directive of a source line.
  void directive(size_t indent, int32_t sourceLine) {
    line(indent, "#line ", lineNumbers_.of(sourceLine));
  }

  /// A name in its C form: the builtin prefix for a builtin operation, the
  /// state prefix for anything else.
  static std::string_view prefix(std::string_view name) {
    return isBuiltinName(name) ? "ZEVAREV_BUILTIN_" : "ZEVAREV_STATE_";
  }

 private:
  template <class... Parts>
  void write(size_t indent, const Parts&... parts) {
    if (1 + indent + (length(parts) + ... + 0) > kCFilePieceSize) {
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

  void put(std::string_view text) {
    while (!text.empty()) {
      const size_t part = std::min(text.size(), kCFilePieceSize);
      sink_.wrote(append(sink_.room(), text.substr(0, part)));
      text.remove_prefix(part);
    }
  }

  Sink& sink_;
  bool first_ = true;
  LineNumberText lineNumbers_;
};

template <class Sink>
void writeCFile(Sink& sink, std::string_view sourcePath, const Program& program,
                bool selfIncluding = true) {
  const NodeList& nodes = program.nodes();
  using Writer = LineWriter<Sink>;
  Writer out(sink);
  if (selfIncluding) {
    out.line(0, preludeText());
  } else {
    // The same text with one byte changed, so that the size stays the same.
    constexpr std::string_view kOn = "#define ZEVAREV_SELF_INCLUDE 1";
    std::string prelude(preludeText());
    const size_t at = prelude.find(kOn);
    prelude[at + kOn.size() - 1] = '0';
    out.line(0, std::string_view(prelude));
  }
  out.line(0, "#line 1 ", std::string_view(quoteCString(sourcePath)));
  out.line(0, "/* declarations */\n");
  for (NodeList::Cursor at = nodes.begin(); at != nodes.end(); at.skipBody()) {
    if (at->kind != NodeKind::State) continue;
    out.directive(0, at->line);
    out.line(0, "ZEVAREV_STATE_FORWARD(", Writer::prefix(at->name()), at->name(), ");");
  }
  out.line(0, "\n/* implementation */\n");
  // Each statement is preceded by its `#line` directive; the branches of a
  // then/else statement stand 4 deeper than the statement.
  size_t indent = 0;
  for (const Node& node : nodes) {
    switch (node.kind) {
      case NodeKind::State:
        out.directive(0, node.line);
        out.line(0, "ZEVAREV_STATE_BEGIN(", Writer::prefix(node.name()), node.name(), ")");
        indent = kIndent;
        break;
      case NodeKind::Call:
        out.directive(indent, node.line);
        out.line(indent, "ZEVAREV_CALL(", Writer::prefix(node.name()), node.name(), ");");
        break;
      case NodeKind::Return:
        out.directive(indent, node.line);
        if (node.value) {
          out.line(indent, "ZEVAREV_RETURN(1 /*true*/);");
        } else {
          out.line(indent, "ZEVAREV_RETURN(0 /*false*/);");
        }
        break;
      case NodeKind::Then:
        out.directive(indent, node.line);
        out.line(indent, "ZEVAREV_IF {");
        indent += kIndent;
        break;
      case NodeKind::Else: out.line(indent - kIndent, "} else {"); break;
      case NodeKind::EndIf:
        indent -= kIndent;
        out.line(indent, "}");
        break;
      case NodeKind::EndState: out.line(0, "ZEVAREV_STATE_END()\n"); break;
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
  // an Else, EndIf or EndState one; a state two besides its directive and
  // forward declaration, at most 113 bytes with its name twice.
  constexpr uint64_t kLine = 64;
  const uint64_t indent = kIndent * (nodes.deepestThen() + 1);
  const uint64_t fixed = preludeText().size() + quoteCString(sourcePath).size() + 4 * kLine;
  const uint64_t statements = nodes.size() - nodes.states() - nodes.markers();
  return fixed + statements * 2 * (kLine + indent) + nodes.markers() * (kLine + indent) +
         nodes.states() * 2 * kLine + 2 * nodes.nameBytes();
}

void emitCFile(std::string_view sourcePath, const Program& program,
               const std::function<void(std::string_view piece)>& emit, bool selfIncluding) {
  PieceSink sink(emit);
  writeCFile(sink, sourcePath, program, selfIncluding);
  sink.finish();
}

}  // namespace dodar
