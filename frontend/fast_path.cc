// A direct reader of correct programs: blanks, tokens and names are matched
// byte by byte, the line is counted as the text is read, and nodes are
// appended in source order. The open blocks are kept on a stack of one byte
// a level, as in the exact parser.
#include "frontend/fast_path.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/chunked_stack.h"
#include "frontend/char_class.h"

namespace dodar {

namespace {

class Reader {
 public:
  Reader(const std::string& sourceName, std::string_view text)
      : sourceName_(sourceName), text_(text) {}

  FastParse run() {
    FastParse result;
    result.resumePos = SourcePos(sourceName_);
    if (!skipBlanks()) return result;  // resumes at the very start
    for (;;) {
      const size_t declStart = at_;
      const SourcePos declPos = pos();
      const NodeList::Mark nodesBefore = nodes_.mark();
      if (at_ == text_.size()) {
        result.complete = true;
        break;
      }
      if (parseDeclaration(declPos)) continue;
      if (!blocks_.empty()) {
        // Given up inside the body: nothing of the statement tried there has
        // been kept, so the exact parser takes over at its start.
        result.resumeOffset = statement_.offset;
        result.resumePos = SourcePos(sourceName_, statement_.line(), statement_.column());
        result.openBlocks.reserve(blocks_.size());
        blocks_.forEach([&](BlockKind kind) { result.openBlocks.push_back(kind); });
        result.innermostEmpty = innermostEmpty_;
        result.braceOffset = brace_.offset;
        result.bracePos = SourcePos(sourceName_, brace_.line(), brace_.column());
        break;
      }
      nodes_.truncate(nodesBefore);
      if (!nodes_.empty()) {
        result.resumeOffset = declStart;
        result.resumePos = declPos;
      }
      break;
    }
    result.nodes = std::move(nodes_);
    return result;
  }

 private:
  static constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();

  // A position is kept as the line and where column 0 of the line would
  // stand in the text: reading characters other than line feeds and tabs
  // then moves only the offset. Both are counted without limit and held at
  // the largest int32 value only when read, which gives what stopping at
  // that value on each step would.
  struct Place {
    size_t offset = 0;
    int64_t lineCount = 1;
    int64_t columnZero = -1;

    int32_t line() const { return static_cast<int32_t>(std::min(lineCount, kLargest)); }
    int32_t column() const {
      return static_cast<int32_t>(std::min(static_cast<int64_t>(offset) - columnZero, kLargest));
    }
  };

  Place here() const { return {at_, line_, columnZero_}; }
  int32_t line() const { return here().line(); }
  int32_t column() const { return here().column(); }
  SourcePos pos() const { return SourcePos(sourceName_, line(), column()); }

  bool atEnd() const { return at_ >= text_.size(); }
  unsigned char peek(size_t ahead = 0) const {
    return static_cast<unsigned char>(text_[at_ + ahead]);
  }
  bool has(size_t count) const { return text_.size() - at_ >= count; }

  /// Moves over one character: a line feed starts the next line, a tab
  /// moves to the next tab stop (columns 1, 9, 17, ...).
  void step() {
    const unsigned char c = peek();
    const int64_t column = static_cast<int64_t>(at_) - columnZero_;
    ++at_;
    if (c == '\n') {
      ++line_;
      columnZero_ = static_cast<int64_t>(at_) - 1;
    } else if (c == '\t') {
      columnZero_ = static_cast<int64_t>(at_) - columnAfterTab(column);
    }
  }

  /// Moves over `count` characters, line feeds and tabs included.
  void advance(size_t count) {
    const size_t end = at_ + count;
    while (at_ < end) {
      const void* next = std::memchr(text_.data() + at_, '\n', end - at_);
      if (next == nullptr) break;
      const size_t lineFeed = static_cast<size_t>(static_cast<const char*>(next) - text_.data());
      advanceInLine(lineFeed - at_);
      step();
    }
    advanceInLine(end - at_);
  }

  /// Moves over `count` characters with no line feed among them.
  void advanceInLine(size_t count) {
    if (std::memchr(text_.data() + at_, '\t', count) == nullptr) {
      at_ += count;
    } else {
      for (const size_t end = at_ + count; at_ < end;) step();
    }
  }

  /// White space and comments; false inside an unclosed block comment.
  bool skipBlanks() {
    if (!atEnd()) {
      const unsigned char c = peek();
      if (c > ' ' && c < 0x80 && c != '/') return true;  // mostly, a token follows
    }
    return skipSomeBlanks();
  }

  bool skipSomeBlanks() {
    while (!atEnd()) {
      const unsigned char c = peek();
      if (c > ' ' && c < 0x80 && c != '/') return true;
      if (c == ' ') {
        skipSpaces();
      } else if (isBlankChar(c)) {
        step();
      } else if (c == '/' && has(2) && text_[at_ + 1] == '/') {
        const size_t end = text_.find('\n', at_ + 2);
        advanceInLine((end == std::string_view::npos ? text_.size() : end) - at_);
      } else if (c == '/' && has(2) && text_[at_ + 1] == '*') {
        const size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) return false;
        advance(end + 2 - at_);
      } else {
        return true;
      }
    }
    return true;
  }

  /// A run of spaces, as indentation comes: eight bytes at a time.
  void skipSpaces() {
    constexpr uint64_t kSpaces = 0x2020202020202020;
    const char* const data = text_.data();
    const size_t size = text_.size();
    size_t at = at_;
    while (size - at >= 8) {
      uint64_t word;
      std::memcpy(&word, data + at, 8);
      const uint64_t other = word ^ kSpaces;  // nonzero bytes are not spaces
      if (other != 0) {
        if constexpr (std::endian::native == std::endian::little) {
          at_ = at + static_cast<size_t>(std::countr_zero(other) / 8);
          return;
        }
        break;
      }
      at += 8;
    }
    while (at < size && data[at] == ' ') ++at;
    at_ = at;
  }

  /// `word`, which startsWord has found here, then blanks.
  template <size_t N>
  bool keyword(const char (&)[N]) {
    at_ += N - 1;
    return skipBlanks();
  }

  bool symbol(char c) {
    if (atEnd() || text_[at_] != c) return false;
    ++at_;
    return skipBlanks();
  }

  bool name(std::string_view* value) {
    if (atEnd() || !isNameStart(peek())) return false;
    size_t length = 1;
    while (has(length + 1) && isNameChar(peek(length))) ++length;
    *value = text_.substr(at_, length);
    at_ += length;
    return skipBlanks();
  }

  /// The "{" that opens a block; where it stands is kept for the exact
  /// parser, which names what could have followed it.
  bool openingBrace() {
    const Place brace = here();
    if (!symbol('{')) return false;
    brace_ = brace;
    innermostEmpty_ = true;
    return true;
  }

  /// True when `word` stands here as a whole word.
  template <size_t N>
  bool startsWord(const char (&word)[N]) const {
    constexpr size_t kLength = N - 1;
    return has(kLength) && std::memcmp(text_.data() + at_, word, kLength) == 0 &&
           !(has(kLength + 1) && isNameChar(peek(kLength)));
  }

  // A statement, or the "}" of a block, is read whole before anything of it
  // is kept: where one is given up, the nodes and the open blocks are those
  // of its start.
  bool parseDeclaration(SourcePos declPos) {
    std::string_view declared;
    if (!startsWord("state") || !keyword("state") || !name(&declared) || !openingBrace()) {
      return false;
    }
    nodes_.push_back(Node::state(declared, declPos.line(), declPos.column()));
    blocks_.push_back(BlockKind::kBody);
    while (!blocks_.empty()) {
      statement_ = here();
      const int32_t statementLine = statement_.line();
      const int32_t statementColumn = statement_.column();
      const unsigned char first = atEnd() ? 0 : peek();
      if (first == 'c' && startsWord("call")) {
        std::string_view called;
        if (!keyword("call") || !name(&called) || !symbol(';')) return false;
        nodes_.push_back(Node::call(called, statementLine, statementColumn));
      } else if (first == 'r' && startsWord("return")) {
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
        nodes_.push_back(Node::ret(value, statementLine, statementColumn));
      } else if (first == 't' && startsWord("then")) {
        if (!keyword("then") || !openingBrace()) return false;
        nodes_.push_back(Node::then(statementLine, statementColumn));
        blocks_.push_back(BlockKind::kThenBranch);
        continue;
      } else {
        if (!symbol('}')) return false;
        if (!closeBlock()) return false;
        continue;
      }
      innermostEmpty_ = false;
    }
    return true;
  }

  bool closeBlock() {
    switch (blocks_.back()) {
      case BlockKind::kBody: nodes_.push_back(Node::marker(NodeKind::EndState)); break;
      case BlockKind::kThenBranch:
        if (startsWord("else")) {
          if (!keyword("else") || !openingBrace()) return false;
          nodes_.push_back(Node::marker(NodeKind::Else));
          blocks_.back() = BlockKind::kElseBranch;
          return true;
        }
        nodes_.push_back(Node::marker(NodeKind::Else));
        nodes_.push_back(Node::marker(NodeKind::EndIf));
        break;
      case BlockKind::kElseBranch: nodes_.push_back(Node::marker(NodeKind::EndIf)); break;
    }
    blocks_.pop_back();
    innermostEmpty_ = false;  // the then statement is a statement of its block
    return true;
  }

  const std::string& sourceName_;
  std::string_view text_;
  size_t at_ = 0;
  int64_t line_ = 1;
  int64_t columnZero_ = -1;
  NodeList nodes_;
  /// The blocks whose "{" has been read and whose "}" has not, innermost on
  /// top: one byte a level, for levels that can be millions.
  ChunkedStack<BlockKind> blocks_;
  /// Where the statement being read, or the last one, starts.
  Place statement_;
  /// Whether the innermost open block has no statement yet, and its "{".
  bool innermostEmpty_ = false;
  Place brace_;
};

}  // namespace

FastParse parseFast(const std::string& sourceName, std::string_view text) {
  return Reader(sourceName, text).run();
}

}  // namespace dodar
