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

#include "backend/c_quote.h"
#include "backend/prelude.h"
#include "base/builtins.h"

namespace dodar {

namespace {

constexpr size_t kIndent = 4;

/// Counts the bytes of the text instead of writing them.
struct CountingSink {
  uint64_t size = 0;
  void put(std::string_view text) { size += text.size(); }
  void spaces(size_t count) { size += count; }
  void number(int32_t value) {
    uint32_t rest = static_cast<uint32_t>(value);
    do {
      ++size;
      rest /= 10;
    } while (rest != 0);
  }
};

/// Gathers the text in a buffer of `kCFilePieceSize` bytes and hands it to
/// `emit` each time the buffer is full; `finish` hands on the rest.
class PieceSink {
 public:
  explicit PieceSink(const std::function<void(std::string_view)>& emit)
      : emit_(emit), buffer_(std::make_unique_for_overwrite<char[]>(kCFilePieceSize)) {}

  void put(std::string_view text) {
    while (!text.empty()) {
      if (used_ == kCFilePieceSize) handOn();
      const size_t part = std::min(text.size(), kCFilePieceSize - used_);
      std::memcpy(buffer_.get() + used_, text.data(), part);
      used_ += part;
      text.remove_prefix(part);
    }
  }

  void spaces(size_t count) {
    while (count > 0) {
      if (used_ == kCFilePieceSize) handOn();
      const size_t part = std::min(count, kCFilePieceSize - used_);
      std::memset(buffer_.get() + used_, ' ', part);
      used_ += part;
      count -= part;
    }
  }

  void number(int32_t value) {
    char digits[16];
    char* end = digits + sizeof digits;
    char* at = end;
    uint32_t rest = static_cast<uint32_t>(value);
    do {
      *--at = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    put(std::string_view(at, static_cast<size_t>(end - at)));
  }

  void finish() {
    if (used_ > 0) handOn();
  }

 private:
  void handOn() {
    emit_(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

  const std::function<void(std::string_view)>& emit_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

/// Writes the lines of the document, separating them by line feeds.
template <class Sink>
class LineWriter {
 public:
  explicit LineWriter(Sink& sink) : sink_(sink) {}

  /// Starts a line at `indent`; its content follows with `put`.
  LineWriter& line(size_t indent) {
    if (!first_) sink_.put("\n");
    first_ = false;
    sink_.spaces(indent);
    return *this;
  }
  LineWriter& put(std::string_view text) {
    sink_.put(text);
    return *this;
  }
  /// A name in its C form: the builtin prefix for a builtin operation, the
  /// state prefix for anything else.
  LineWriter& mangled(std::string_view name) {
    sink_.put(isBuiltinName(name) ? "ZEVAREV_BUILTIN_" : "ZEVAREV_STATE_");
    sink_.put(name);
    return *this;
  }
  /// The `#line` directive of a source line.
  void lineDirective(size_t indent, int32_t sourceLine) {
    line(indent).put("#line ");
    sink_.number(sourceLine);
  }

 private:
  Sink& sink_;
  bool first_ = true;
};

template <class Sink>
void writeCFile(Sink& sink, std::string_view sourcePath, const Program& program) {
  const NodeList& nodes = program.nodes();
  LineWriter<Sink> out(sink);
  out.line(0).put(preludeText());
  out.line(0).put("#line 1 ").put(quoteCString(sourcePath));
  out.line(0).put("/* declarations */\n");
  for (size_t at = 0; at < nodes.size(); ++at) {
    const Node& node = nodes[at];
    if (node.kind != NodeKind::State) continue;
    out.lineDirective(0, node.line);
    out.line(0).put("ZEVAREV_STATE_FORWARD(").mangled(node.name()).put(");");
  }
  out.line(0).put("\n/* implementation */\n");
  // Each statement is preceded by its `#line` directive; the branches of a
  // then/else statement stand 4 deeper than the statement.
  size_t indent = 0;
  for (size_t at = 0; at < nodes.size(); ++at) {
    const Node& node = nodes[at];
    switch (node.kind) {
      case NodeKind::State:
        out.lineDirective(0, node.line);
        out.line(0).put("ZEVAREV_STATE_BEGIN(").mangled(node.name()).put(")");
        indent = kIndent;
        break;
      case NodeKind::Call:
        out.lineDirective(indent, node.line);
        out.line(indent).put("ZEVAREV_CALL(").mangled(node.name()).put(");");
        break;
      case NodeKind::Return:
        out.lineDirective(indent, node.line);
        out.line(indent).put(node.value ? "ZEVAREV_RETURN(1 /*true*/);"
                                        : "ZEVAREV_RETURN(0 /*false*/);");
        break;
      case NodeKind::Then:
        out.lineDirective(indent, node.line);
        out.line(indent).put("ZEVAREV_IF {");
        indent += kIndent;
        break;
      case NodeKind::Else:
        out.line(indent - kIndent).put("} else {");
        break;
      case NodeKind::EndIf:
        indent -= kIndent;
        out.line(indent).put("}");
        break;
      case NodeKind::EndState:
        out.line(0).put("ZEVAREV_STATE_END()\n");
        break;
    }
  }
  out.line(0).put("\n");
}

}  // namespace

uint64_t cFileSize(std::string_view sourcePath, const Program& program) {
  CountingSink counter;
  writeCFile(counter, sourcePath, program);
  return counter.size;
}

void emitCFile(std::string_view sourcePath, const Program& program,
               const std::function<void(std::string_view piece)>& emit) {
  PieceSink sink(emit);
  writeCFile(sink, sourcePath, program);
  sink.finish();
}

}  // namespace dodar
