// A direct reader of correct programs: blanks, tokens and names are matched
// byte by byte, positions are advanced as the text is read, and nodes are
// appended in source order. The open blocks are kept on a stack of one byte
// a level, as in the exact parser.
#include "frontend/fast_path.h"

#include <cstdint>
#include <cstring>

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
      const NodeList::Mark nodesBefore = nodes_.mark();
      if (at_ == text_.size()) {
        result.complete = true;
        break;
      }
      if (!parseDeclaration(declPos)) {
        nodes_.truncate(nodesBefore);
        if (!nodes_.empty()) {
          result.resumeOffset = declStart;
          result.resumePos = declPos;
        }
        break;
      }
    }
    result.nodes = std::move(nodes_);
    return result;
  }

 private:
  /// The blocks whose "{" has been read and whose "}" has not, innermost on
  /// top: one byte a level, for levels that can be millions.
  enum class OpenBlock : uint8_t { kBody, kThenBranch, kElseBranch };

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
    std::string_view declared;
    if (!keyword("state") || !name(&declared) || !symbol('{')) return false;
    nodes_.push_back(Node::state(declared, declPos.line(), declPos.column()));
    blocks_.push_back(OpenBlock::kBody);
    while (!blocks_.empty()) {
      const SourcePos statementPos = pos_;
      if (startsWord("call")) {
        std::string_view called;
        if (!keyword("call") || !name(&called) || !symbol(';')) return false;
        nodes_.push_back(Node::call(called, statementPos.line(), statementPos.column()));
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
        nodes_.push_back(Node::ret(value, statementPos.line(), statementPos.column()));
      } else if (startsWord("then")) {
        if (!keyword("then") || !symbol('{')) return false;
        nodes_.push_back(Node::then(statementPos.line(), statementPos.column()));
        blocks_.push_back(OpenBlock::kThenBranch);
      } else {
        if (!symbol('}')) return false;
        if (!closeBlock()) return false;
      }
    }
    return true;
  }

  bool closeBlock() {
    const OpenBlock done = blocks_.back();
    blocks_.pop_back();
    switch (done) {
      case OpenBlock::kBody:
        nodes_.push_back(Node::marker(NodeKind::EndState));
        return true;
      case OpenBlock::kThenBranch:
        nodes_.push_back(Node::marker(NodeKind::Else));
        if (startsWord("else")) {
          if (!keyword("else") || !symbol('{')) return false;
          blocks_.push_back(OpenBlock::kElseBranch);
          return true;
        }
        nodes_.push_back(Node::marker(NodeKind::EndIf));
        return true;
      case OpenBlock::kElseBranch:
        nodes_.push_back(Node::marker(NodeKind::EndIf));
        return true;
    }
    return false;
  }

  const std::string& sourceName_;
  std::string_view text_;
  size_t at_ = 0;
  SourcePos pos_;
  NodeList nodes_;
  ChunkedStack<OpenBlock> blocks_;
};

}  // namespace

FastParse parseFast(const std::string& sourceName, std::string_view text) {
  return Reader(sourceName, text).run();
}

}  // namespace dodar
