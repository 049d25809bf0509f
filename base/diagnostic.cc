// Rendering `ParseError` values: sorted by kind, each kind's texts joined.
#include "base/diagnostic.h"

#include <algorithm>
#include <string_view>

namespace dodar {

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

/// The message text of a list already sorted by kind: each non-empty section
/// on a line of its own, each line preceded by a line feed.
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

}  // namespace

namespace {

// The message text of a report: the messages sorted by kind.
std::string messageText(const ParseError& error) {
  std::vector<Message> sorted = error.messages();
  std::stable_sort(sorted.begin(), sorted.end(), [](const Message& a, const Message& b) {
    return a.kind < b.kind;
  });
  return showErrorMessages(sorted);
}

// Calls `line` with each line of `text`, without its line feed.
template <class Line>
void forEachLine(const std::string& text, Line line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string formatReport(const ParseError& error) {
  std::string report(error.position().sourceName());
  report += ':' + std::to_string(error.position().line()) + ':' +
            std::to_string(error.position().column()) + ": error:";
  forEachLine(messageText(error), [&](std::string_view line) {
    report += "    ";
    report += line;
    report += '\n';
  });
  // A blank line follows the message lines; with no message text at all this
  // single line feed ends the header line instead.
  report += '\n';
  return report;
}

std::vector<std::string> messageLines(const ParseError& error) {
  std::vector<std::string> lines;
  forEachLine(messageText(error), [&](std::string_view line) {
    if (!line.empty()) lines.emplace_back(line);
  });
  return lines;
}

}  // namespace dodar
