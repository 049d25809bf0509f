// A parsed program's calls are gathered once, by line; an unparsed one's
// lines are searched for the name as a word of its own.
#include "backend/trace_calls.h"

#include <variant>

#include "frontend/parser.h"

namespace dodar {

namespace {

// Bytes from 0x80 up count as part of a name, so a name that touches a UTF-8 letter is not a word
// of its own.
bool isNameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
         u >= 0x80;
}

}  // namespace

ProgramCalls::ProgramCalls(std::string_view source) : source_(source) {
  std::variant<Program, ParseError> parsed = parseProgram("program", source);
  if (const Program* program = std::get_if<Program>(&parsed)) {
    parsed_ = true;
    std::string_view state;
    // The nodes stand in source order, so the last State node passed is the state around each
    // call. The kept views outlive the parsed Program and must point into `source`.
    for (const Node& node : program->nodes()) {
      if (node.kind == NodeKind::State) state = node.name();
      if (node.kind == NodeKind::Call) byLine_[node.line].push_back({node.name(), state});
    }
  }
}

ProgramCalls::Found ProgramCalls::find(int32_t line, std::string_view name) const {
  if (!parsed_) return {hasWord(lineText(line), name), {}};
  const auto calls = byLine_.find(line);
  if (calls == byLine_.end()) return {false, {}};
  // When two states on one line call the same name, the first call's state is the answer.
  for (const Call& call : calls->second) {
    if (call.name == name) return {true, call.state};
  }
  return {false, {}};
}

std::string_view ProgramCalls::lineText(int32_t line) const {
  size_t start = 0;
  // A line past the last gives empty text, in which no name is found.
  for (int32_t l = 1; l < line; ++l) {
    start = source_.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  if (line < 1) return {};
  size_t end = source_.find('\n', start);
  if (end == std::string_view::npos) end = source_.size();
  if (end > start && source_[end - 1] == '\r') --end;
  return source_.substr(start, end - start);
}

bool ProgramCalls::hasWord(std::string_view text, std::string_view name) {
  // For "move" in "remove move", the match at 2 fails because "e" precedes it; the search resumes
  // at 3 and accepts 7.
  for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const size_t after = at + name.size();
    if ((at == 0 || !isNameByte(text[at - 1])) &&
        (after == text.size() || !isNameByte(text[after]))) {
      return true;
    }
  }
  return false;
}

}  // namespace dodar
