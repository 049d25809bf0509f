// Rendering `ParseError` values. A syntax error's messages are sorted by
// kind and each kind's texts joined; another report is its kind's format
// filled in with its arguments.
#include "base/diagnostic.h"

#include <algorithm>
#include <string_view>

#include "base/quote.h"

namespace dodar {

std::string Message::shown() const { return quoted ? quoteText(text) : text; }

namespace {

// The shown texts of `kind` among the messages that are not empty, each once.
std::vector<std::string> shownOnce(const std::vector<Message>& messages, MessageKind kind) {
  std::vector<std::string> texts;
  for (const Message& message : messages) {
    if (message.kind != kind) continue;
    std::string text = message.shown();
    if (text.empty() || std::find(texts.begin(), texts.end(), text) != texts.end()) continue;
    texts.push_back(std::move(text));
  }
  return texts;
}

// The found tokens: the "unexpected" messages, or, without any, the first
// message of what the input held there (empty at its end).
std::vector<Message> foundOf(const std::vector<Message>& messages, bool& atEnd) {
  std::vector<Message> found;
  std::vector<std::string> seen;
  bool unExpect = false;
  for (const Message& message : messages) {
    if (message.kind != MessageKind::UnExpect) continue;
    unExpect = true;
    std::string text = message.shown();
    if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(std::move(text));
    found.push_back(message);
  }
  atEnd = false;
  if (unExpect) return found;
  for (const Message& message : messages) {
    if (message.kind != MessageKind::SysUnExpect) continue;
    if (message.shown().empty()) {
      atEnd = true;
    } else {
      found.push_back(message);
    }
    break;
  }
  return found;
}

// "a", "a or b", "a, b or c".
std::string listed(std::string_view prefix, const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  std::string joined(prefix);
  if (!prefix.empty()) joined += ' ';
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += i + 1 == texts.size() ? " or " : ", ";
    joined += texts[i];
  }
  return joined;
}

// A syntax error's text: each non-empty section on a line of its own, each
// line preceded by a line feed, a section that repeats an earlier one left out.
std::string syntaxText(const ParseError& error) {
  if (error.messages().empty()) return "unknown parse error";
  const SyntaxFacts& facts = error.syntax();
  std::vector<std::string> found;
  for (const Message& message : facts.found) found.push_back(message.shown());
  const std::string sections[] = {error.kind() == DiagnosticKind::UnexpectedEnd
                                      ? "unexpected end of input"
                                      : listed("unexpected", found),
                                  listed("expecting", facts.expected), listed("", facts.notes)};
  std::string text;
  for (size_t i = 0; i < std::size(sections); ++i) {
    if (sections[i].empty()) continue;
    if (std::find(sections, sections + i, sections[i]) != sections + i) continue;
    text += '\n';
    text += sections[i];
  }
  return text;
}

std::string messageText(const ParseError& error) {
  if (kindInfo(error.kind()).stage == DiagnosticStage::Syntax) return syntaxText(error);
  return '\n' + renderKind(error.kind(), error.texts());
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

ParseError::ParseError(SourcePos position, std::vector<Message> messages)
    : position_(position), kind_(DiagnosticKind::UnexpectedText), messages_(std::move(messages)) {
  bool atEnd = false;
  syntax_.found = foundOf(messages_, atEnd);
  if (atEnd) kind_ = DiagnosticKind::UnexpectedEnd;
  syntax_.expected = shownOnce(messages_, MessageKind::Expect);
  syntax_.notes = shownOnce(messages_, MessageKind::Message);
}

ParseError::ParseError(SourcePos position, Message message)
    : ParseError(position, std::vector<Message>{std::move(message)}) {}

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
