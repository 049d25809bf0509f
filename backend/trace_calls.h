// The call statements of the program a step trace should be of, by line,
// against which the trace reader checks each step's call; a program that
// does not parse is known by its text alone.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dodar {

/// The program's call statements: for each line, each name called there
/// and the state around the call.
class ProgramCalls {
 public:
  /// What a call found on a line tells: whether it is there, and the state
  /// around it (empty when the program does not parse, and only its text
  /// is known).
  struct Found {
    bool there;
    std::string_view state;
  };

  /// The calls of `source`, a program's text, which must outlive them.
  explicit ProgramCalls(std::string_view source);

  /// Whether the program calls `name` on line `line`, and the state around
  /// that call.
  Found find(int32_t line, std::string_view name) const;

 private:
  struct Call {
    std::string_view name;
    std::string_view state;
  };

  /// The text of line `line` (from 1) of the source, without its end.
  std::string_view lineText(int32_t line) const;

  /// Whether `name` stands in `text` as a word of its own.
  static bool hasWord(std::string_view text, std::string_view name);

  std::string_view source_;
  bool parsed_ = false;
  std::unordered_map<int32_t, std::vector<Call>> byLine_;
};

}  // namespace dodar
