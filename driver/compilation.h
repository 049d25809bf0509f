// The compilation of one source file: read it, parse, check, render C into
// the C file, run gcc, delete the C file, and decide the exit status. The
// stages and the host services come in as parameters, so the whole sequence
// runs in tests with doubles for both.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/diagnostic.h"
#include "driver/file_names.h"
#include "driver/platform.h"
#include "frontend/syntax.h"

namespace dodar {

/// The compiler's pure stages, called in this order.
struct Stages {
  /// The syntax tree of `text`, or its first syntax error; the tree's names
  /// point into `text` and its positions into `sourceName`.
  std::function<std::variant<Program, ParseError>(const std::string& sourceName,
                                                  std::string_view text)>
      parse;
  /// Every error of the program, in report order; empty when it is accepted.
  std::function<std::vector<ParseError>(const std::string& sourceName, const Program& program)>
      check;
  /// The size in bytes of the C file of an accepted program.
  std::function<uint64_t(std::string_view sourcePath, const Program& program)> measure;
  /// The C file of an accepted program, handed to `emit` piece by piece, in
  /// order; the pieces joined are exactly `measure` bytes.
  std::function<void(std::string_view sourcePath, const Program& program,
                     const std::function<void(std::string_view piece)>& emit)>
      render;
};

/// Compiles the source `names.sourcePath` into `names.executableName` and
/// returns the exit status: 0 when gcc succeeded, 1 otherwise. Diagnostics go
/// to `diagnostics`; I/O failure reports and the refusal to overwrite the
/// source go to `out`, one line each.
int compile(const FileNames& names, const Stages& stages, Platform& platform, std::ostream& out,
            std::ostream& diagnostics);

}  // namespace dodar
