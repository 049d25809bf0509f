// A direct reader of correct programs: blanks, tokens and names are matched
// byte by byte, positions are advanced as the text is read, and nested
// blocks are kept on an explicit stack, as in the exact parser.
#include "frontend/fast_path.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "base/chunked_stack.h"
#include "frontend/char_class.h"

namespace dodar {

namespace {

class Reader {
 public:
  Reader(const std::string& sourceName, std::string_view text)
      : sourceName_(sourceName), text_(text), pos_(sourceName) {}

  FastParse run() {
    FastParse result;
    result.resumePos = SourcePos(sourceName_);
    if (!skipBlanks()) return result;  // resumes at the very start
    for (;;) {
      const size_t declStart = at_;
      const SourcePos declPos = pos_;
      if (at_ == text_.size()) {
        result.complete = true;
        break;
      }
      if (!parseDeclaration(declPos)) {
        if (!declarations_.empty()) {
          result.resumeOffset = declStart;
          result.resumePos = declPos;
        }
        break;
      }
    }
    result.declarations = std::move(declarations_);
    result.arena = std::move(arena_);
    return result;
  }

 private:
  // The statements of every open block stand on one shared stack, the
  // innermost block's on top; a block that closes copies its own off the top
  // into the arena. There is one entry per open level, which can be
  // millions: kept to 24 bytes, with the line and column of its opener (the
  // source name is the same for all).
  struct OpenBlock {
    enum Kind : uint32_t { kBody, kThenBranch, kElseBranch };
    int32_t line;
    int32_t column;
    Kind kind;
    uint32_t firstStatement;  // index of its first statement on `statements_`
    Block thenBranch;

    SourcePos pos(const std::string& sourceName) const {
      return SourcePos(sourceName, line, column);
    }
  };
  static_assert(sizeof(OpenBlock) == 24);

  /// False when the fast path cannot go on. (More open statements than an
  /// index of 32 bits counts would take hundreds of gigabytes; should it
  /// ever come to that, the exact parser takes over.)
  bool openBlock(OpenBlock::Kind kind, SourcePos pos, Block thenBranch = {}) {
    if (statements_.size() > UINT32_MAX) return false;
    blocks_.push_back({pos.line(), pos.column(), kind, static_cast<uint32_t>(statements_.size()),
                       thenBranch});
    return true;
  }

  void addStatement(SourcePos pos, Statement statement) {
    statements_.push_back({pos, statement});
  }

  /// The statements of the innermost open block, taken off the stack.
  Block takeStatements(size_t first) {
    Block block = arena_.block(std::span(statements_).subspan(first));
    statements_.resize(first);
    return block;
  }

  bool atEnd() const { return at_ >= text_.size(); }
  unsigned char peek(size_t ahead = 0) const {
    return static_cast<unsigned char>(text_[at_ + ahead]);
  }
  bool has(size_t count) const { return text_.size() - at_ >= count; }

  void advance(size_t count) {
    for (size_t i = 0; i < count; ++i) pos_ = updatePosChar(pos_, peek(i));
    at_ += count;
  }

  /// Moves over `count` characters that are neither line feeds nor tabs.
  void advanceColumns(size_t count) {
    pos_ = SourcePos::advanceColumns(pos_, count);
    at_ += count;
  }

  /// Moves over the `count` characters of a line comment's text: no line
  /// feeds, and mostly no tabs either.
  void advanceInLine(size_t count) {
    if (std::memchr(text_.data() + at_, '\t', count) == nullptr) {
      advanceColumns(count);
    } else {
      advance(count);
    }
  }

  /// White space and comments; false inside an unclosed block comment.
  bool skipBlanks() {
    while (!atEnd()) {
      const unsigned char c = peek();
      if (c > ' ' && c < 0x80 && c != '/') return true;  // mostly, a token follows
      if (c == ' ') {
        // Indentation comes in runs of spaces, which move the column at once.
        size_t run = at_ + 1;
        while (run < text_.size() && text_[run] == ' ') ++run;
        advanceColumns(run - at_);
      } else if (isBlankChar(c)) {
        advance(1);
      } else if (c == '/' && has(2) && text_[at_ + 1] == '/') {
        size_t end = text_.find('\n', at_ + 2);
        advanceInLine((end == std::string_view::npos ? text_.size() : end) - at_);
      } else if (c == '/' && has(2) && text_[at_ + 1] == '*') {
        size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) return false;
        advance(end + 2 - at_);
      } else {
        return true;
      }
    }
    return true;
  }

  /// A keyword as a whole word, then blanks.
  bool keyword(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    if (has(word.size() + 1) && isNameChar(peek(word.size()))) return false;
    advanceColumns(word.size());
    return skipBlanks();
  }

  bool symbol(char c) {
    if (atEnd() || text_[at_] != c) return false;
    advanceColumns(1);
    return skipBlanks();
  }

  bool name(std::string_view* value) {
    if (atEnd() || !isNameStart(peek())) return false;
    size_t length = 1;
    while (has(length + 1) && isNameChar(peek(length))) ++length;
    *value = text_.substr(at_, length);
    advanceColumns(length);
    return skipBlanks();
  }

  bool startsWord(std::string_view word) const {
    return text_.substr(at_, word.size()) == word &&
           !(has(word.size() + 1) && isNameChar(peek(word.size())));
  }

  bool parseDeclaration(SourcePos declPos) {
    if (!keyword("state") || !name(&declName_) || !symbol('{')) return false;
    if (!openBlock(OpenBlock::kBody, declPos)) return false;
    while (!blocks_.empty()) {
      const SourcePos statementPos = pos_;
      if (startsWord("call")) {
        std::string_view called;
        if (!keyword("call") || !name(&called) || !symbol(';')) return false;
        addStatement(statementPos, Statement{SCall{called}});
      } else if (startsWord("return")) {
        if (!keyword("return")) return false;
        bool value;
        if (startsWord("true")) {
          value = true;
          if (!keyword("true")) return false;
        } else if (startsWord("false")) {
          value = false;
          if (!keyword("false")) return false;
        } else {
          return false;
        }
        if (!symbol(';')) return false;
        addStatement(statementPos, Statement{SReturn{value}});
      } else if (startsWord("then")) {
        if (!keyword("then") || !symbol('{')) return false;
        if (!openBlock(OpenBlock::kThenBranch, statementPos)) return false;
      } else {
        if (!symbol('}')) return false;
        if (!closeBlock()) return false;
      }
    }
    return true;
  }

  bool closeBlock() {
    const OpenBlock done = blocks_.back();
    const SourcePos donePos = done.pos(sourceName_);
    blocks_.pop_back();
    Block statements = takeStatements(done.firstStatement);
    switch (done.kind) {
      case OpenBlock::kBody:
        declarations_.push_back({donePos, StateDecl{declName_, statements}});
        return true;
      case OpenBlock::kThenBranch:
        if (startsWord("else")) {
          if (!keyword("else") || !symbol('{')) return false;
          return openBlock(OpenBlock::kElseBranch, donePos, statements);
        }
        addStatement(donePos, Statement{SIf{statements, {}}});
        return true;
      case OpenBlock::kElseBranch:
        addStatement(donePos, Statement{SIf{done.thenBranch, statements}});
        return true;
    }
    return false;
  }

  const std::string& sourceName_;
  std::string_view text_;
  size_t at_ = 0;
  SourcePos pos_;
  SyntaxArena arena_;
  std::vector<L<StateDecl>> declarations_;
  std::string_view declName_;  // of the declaration being read
  ChunkedStack<OpenBlock> blocks_;
  std::vector<L<Statement>> statements_;
};

}  // namespace

FastParse parseFast(const std::string& sourceName, std::string_view text) {
  return Reader(sourceName, text).run();
}

}  // namespace dodar
