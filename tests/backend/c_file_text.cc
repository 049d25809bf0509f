/*
 * Joins the pieces of a program's generated C file into one string, reserved at its counted size.
 */
#include "tests/backend/c_file_text.h"

#include <cstdint>
#include <stdexcept>

#include "backend/codegen.h"

namespace dodar::test {

std::string renderCFile(std::string_view sourcePath, const Program& program) {
  const uint64_t size = cFileSize(sourcePath, program);
  std::string text;
  // Must precede the cast, which would truncate the count where size_t is 32 bits.
  if (size > text.max_size()) throw std::length_error("C text too large");
  text.reserve(static_cast<size_t>(size));
  emitCFile(sourcePath, program, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace dodar::test
