// The complete C file: the simulator runtime, a `#line` directive that points
// gcc at the ZEVAREV source, then the program's forward declarations and
// state functions.
//
// The text is written line by line straight from the tree, each line as its
// indentation in spaces and its content, lines separated by line feeds. (The
// tests state the same text element by element as layout documents, in
// tests/backend/pretty.h, and compare the two.) Nested then/else
// statements are walked with an explicit stack. The same walk either counts
// the bytes of the text or writes them into one fixed buffer that is handed
// on whenever it is full: the text of a large source is a few times its size,
// and is never held whole.
#include "backend/codegen.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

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

/// Each statement of `body` preceded by its `#line` directive, at `indent`,
/// a then/else statement with its branches 4 deeper.
template <class Sink>
void writeBlock(LineWriter<Sink>& out, const Block& body, size_t indent) {
  struct Open {
    const Block* block;
    size_t next;
    size_t indent;
    bool inElse;
  };
  std::vector<Open> open{{&body, 0, indent, false}};
  while (!open.empty()) {
    Open& current = open.back();
    if (current.next == current.block->size()) {
      // A finished branch: after the then-branch comes the else-branch, after
      // the else-branch the closing brace of its then/else statement.
      open.pop_back();
      if (open.empty()) return;
      Open& parent = open.back();
      const SIf& branch = std::get<SIf>((*parent.block)[parent.next].unL.node);
      if (!parent.inElse) {
        parent.inElse = true;
        out.line(parent.indent).put("} else {");
        open.push_back({&branch.elseBranch, 0, parent.indent + kIndent, false});
      } else {
        parent.inElse = false;
        out.line(parent.indent).put("}");
        ++parent.next;
      }
      continue;
    }
    const L<Statement>& statement = (*current.block)[current.next];
    out.lineDirective(current.indent, statement.pos.line());
    if (const auto* call = std::get_if<SCall>(&statement.unL.node)) {
      out.line(current.indent).put("ZEVAREV_CALL(").mangled(call->name).put(");");
      ++current.next;
    } else if (const auto* ret = std::get_if<SReturn>(&statement.unL.node)) {
      out.line(current.indent)
          .put(ret->value ? "ZEVAREV_RETURN(1 /*true*/);" : "ZEVAREV_RETURN(0 /*false*/);");
      ++current.next;
    } else {
      out.line(current.indent).put("ZEVAREV_IF {");
      const Block* thenBranch = &std::get<SIf>(statement.unL.node).thenBranch;
      const size_t inner = current.indent + kIndent;
      open.push_back({thenBranch, 0, inner, false});  // `current` is gone now
    }
  }
}

template <class Sink>
void writeCFile(Sink& sink, std::string_view sourcePath, const Program& program) {
  LineWriter<Sink> out(sink);
  out.line(0).put(preludeText());
  out.line(0).put("#line 1 ").put(quoteCString(sourcePath));
  out.line(0).put("/* declarations */\n");
  for (const L<StateDecl>& declaration : program.declarations) {
    out.lineDirective(0, declaration.pos.line());
    out.line(0).put("ZEVAREV_STATE_FORWARD(").mangled(declaration.unL.name).put(");");
  }
  out.line(0).put("\n/* implementation */\n");
  for (const L<StateDecl>& declaration : program.declarations) {
    out.lineDirective(0, declaration.pos.line());
    out.line(0).put("ZEVAREV_STATE_BEGIN(").mangled(declaration.unL.name).put(")");
    writeBlock(out, declaration.unL.body, kIndent);
    out.line(0).put("ZEVAREV_STATE_END()\n");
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

std::string renderCFile(std::string_view sourcePath, const Program& program) {
  const uint64_t size = cFileSize(sourcePath, program);
  std::string text;
  if (size > text.max_size()) throw std::length_error("C text too large");
  text.reserve(static_cast<size_t>(size));
  emitCFile(sourcePath, program, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace dodar
