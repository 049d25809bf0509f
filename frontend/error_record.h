// The parser's error records: a position with an ordered list of entries.
//
// An entry refers to its text instead of holding it: either a fixed text or a
// span of the source that is shown in its quoted form. Records are built on
// every token, successful or not, so they must be cheap; the message texts
// are made only when a record becomes the reported `ParseError`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/diagnostic.h"
#include "base/source_pos.h"

namespace dodar {

struct Entry {
  MessageKind kind;
  bool quoted;  // the text is shown in its quoted form
  uint32_t length;
  const char* chars;

  std::string_view text() const { return {chars, length}; }
  /// A fixed text, shown as it is.
  static Entry plain(MessageKind kind, std::string_view text) {
    return {kind, false, static_cast<uint32_t>(text.size()), text.data()};
  }
  /// A text shown in its quoted form.
  static Entry quotedText(MessageKind kind, std::string_view text) {
    return {kind, true, static_cast<uint32_t>(text.size()), text.data()};
  }
};

class Record {
 public:
  explicit Record(SourcePos pos) : pos_(pos) {}
  Record(SourcePos pos, Entry entry) : pos_(pos) { push(entry); }
  // Copies move only the entries in use.
  Record(const Record& other) : pos_(other.pos_) { merge(other); }
  Record(Record&& other) noexcept
      : pos_(other.pos_), size_(other.size_), spill_(std::move(other.spill_)) {
    if (!spilled()) std::copy(other.inline_, other.inline_ + size_, inline_);
  }
  Record& operator=(const Record& other) {
    if (this != &other) *this = Record(other);
    return *this;
  }
  Record& operator=(Record&& other) noexcept {
    pos_ = other.pos_;
    size_ = other.size_;
    spill_ = std::move(other.spill_);
    if (!spilled()) std::copy(other.inline_, other.inline_ + size_, inline_);
    return *this;
  }

  const SourcePos& pos() const { return pos_; }
  void setPos(SourcePos pos) { pos_ = pos; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const Entry* begin() const { return spilled() ? spill_.data() : inline_; }
  const Entry* end() const { return begin() + size_; }

  void push(Entry entry) {
    if (size_ < kInline) {
      inline_[size_++] = entry;
      return;
    }
    if (size_ == kInline) spill_.assign(inline_, inline_ + kInline);
    spill_.push_back(entry);
    ++size_;
  }

  /// Merge: this record's position, its entries followed by `later`'s.
  Record& merge(const Record& later) {
    for (const Entry& entry : later) push(entry);
    return *this;
  }

  /// Set expectation: every `Expect` entry removed, one `Expect` with the
  /// label put in front.
  Record& expect(std::string_view label) {
    Record result(pos_, Entry::plain(MessageKind::Expect, label));
    for (const Entry& entry : *this) {
      if (entry.kind != MessageKind::Expect) result.push(entry);
    }
    return *this = std::move(result);
  }

  /// The reportable error, texts made now.
  ParseError toParseError() const;

 private:
  static constexpr size_t kInline = 12;
  bool spilled() const { return size_ > kInline; }

  SourcePos pos_;
  uint32_t size_ = 0;
  Entry inline_[kInline];
  std::vector<Entry> spill_;
};

}  // namespace dodar
