// A spool is a temporary file where one can be made, read back through the
// C library's buffer; in memory otherwise.
#include "grading/spool.h"

#include <algorithm>

namespace dodar {

Spool::Spool() : file_(std::tmpfile()) {}

Spool::~Spool() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Spool::append(std::string_view bytes) {
  if (file_ == nullptr) {
    memory_ += bytes;
    return true;
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

void Spool::rewind() {
  at_ = 0;
  if (file_ != nullptr) {
    std::fflush(file_);
    std::rewind(file_);
  }
}

int Spool::get() {
  if (file_ != nullptr) return std::getc(file_);
  return at_ < memory_.size() ? static_cast<unsigned char>(memory_[at_++]) : EOF;
}

bool Spool::read(size_t count, std::string& into) {
  if (file_ == nullptr) {
    if (memory_.size() - at_ < count) return false;
    into.assign(memory_, at_, count);
    at_ += count;
    return true;
  }
  // In pieces, so that a length that promises more than is there costs
  // no more memory than the bytes that are.
  into.clear();
  char piece[1 << 16];
  while (into.size() < count) {
    const size_t wanted = std::min(sizeof piece, count - into.size());
    const size_t got = std::fread(piece, 1, wanted, file_);
    into.append(piece, got);
    if (got < wanted) return false;
  }
  return true;
}

}  // namespace dodar
