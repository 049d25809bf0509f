// Building and rendering `ParseError` values.
#include "base/diagnostic.h"

#include <algorithm>
#include <string_view>

namespace dodar {

int messageCompare(const Message& a, const Message& b) {
  return static_cast<int>(a.kind) - static_cast<int>(b.kind);
}

ParseError ParseError::prepend(Message message) const {
  ParseError result(position_, std::move(message));
  result.messages_.insert(result.messages_.end(), messages_.begin(), messages_.end());
  return result;
}

ParseError ParseError::withPosition(SourcePos position) const {
  ParseError result = *this;
  result.position_ = position;
  return result;
}

ParseError setErrorMessage(Message message, const ParseError& error) {
  ParseError result(error.position_, message);
  for (const Message& old : error.messages_) {
    if (!sameKind(old, message)) result.messages_.push_back(old);
  }
  return result;
}

ParseError mergeError(const ParseError& first, const ParseError& second) {
  ParseError result = first;
  result.messages_.insert(result.messages_.end(), second.messages_.begin(),
                          second.messages_.end());
  return result;
}

namespace {

// "a", "a or b", "a, b or c": the non-empty texts of a run, each once.
std::string listSection(std::string_view prefix, const std::vector<const Message*>& run) {
  std::vector<std::string_view> texts;
  for (const Message* message : run) {
    if (message->text.empty()) continue;
    if (std::find(texts.begin(), texts.end(), message->text) != texts.end()) continue;
    texts.push_back(message->text);
  }
  if (texts.empty()) return {};
  std::string joined(texts.front());
  for (size_t i = 1; i < texts.size(); ++i) {
    joined += i + 1 == texts.size() ? " or " : ", ";
    joined += texts[i];
  }
  if (prefix.empty()) return joined;
  return std::string(prefix) + " " + joined;
}

}  // namespace

std::string showErrorMessages(const std::vector<Message>& sorted) {
  if (sorted.empty()) return "unknown parse error";

  std::vector<const Message*> runs[4];
  for (const Message& message : sorted) runs[static_cast<int>(message.kind)].push_back(&message);
  const auto& sysUnExpect = runs[0];
  const auto& unExpect = runs[1];

  std::string sections[4];
  if (unExpect.empty() && !sysUnExpect.empty()) {
    const std::string& found = sysUnExpect.front()->text;
    sections[0] = found.empty() ? "unexpected end of input" : "unexpected " + found;
  }
  sections[1] = listSection("unexpected", unExpect);
  sections[2] = listSection("expecting", runs[2]);
  sections[3] = listSection("", runs[3]);

  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (sections[i].empty()) continue;
    if (std::find(sections, sections + i, sections[i]) != sections + i) continue;
    text += '\n';
    text += sections[i];
  }
  return text;
}

std::string formatReport(const ParseError& error) {
  std::vector<Message> sorted = error.messages();
  std::stable_sort(sorted.begin(), sorted.end(), [](const Message& a, const Message& b) {
    return messageCompare(a, b) < 0;
  });
  const std::string text = showErrorMessages(sorted);

  std::string report(error.position().sourceName());
  report += ':' + std::to_string(error.position().line()) + ':' +
            std::to_string(error.position().column()) + ": error:";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    report += "    ";
    report.append(text, start, end - start);
    report += '\n';
    start = end + 1;
  }
  // A blank line follows the message lines; with no message text at all this
  // single line feed ends the header line instead.
  report += '\n';
  return report;
}

}  // namespace dodar
