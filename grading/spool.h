// Bytes written once, then read back from the start as often as needed:
// what a worker hands over may be far more than memory should hold, so it
// goes to a temporary file, or stays in memory where none can be made.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace dodar {

class Spool {
 public:
  Spool();
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  /// Adds `bytes` at the end; false when they could not be kept.
  bool append(std::string_view bytes);

  /// Back to the first byte, for reading.
  void rewind();

  /// The next byte, or nothing at the end.
  int get();

  /// The next `count` bytes into `into`; false when fewer are left.
  bool read(size_t count, std::string& into);

 private:
  /// The temporary file, deleted when closed; null when the bytes are kept
  /// in `memory_`.
  std::FILE* file_;
  std::string memory_;
  size_t at_ = 0;
};

}  // namespace dodar
