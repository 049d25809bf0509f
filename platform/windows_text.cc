// Text conversions for the Windows host layer. Plain code over strings, so
// that the rules are the same, and tested, on every host.
//
// Ctrl-Z: the C runtime's text mode ends a file at the first Ctrl-Z, a habit
// from systems that counted files in blocks. dodar undoes only the line
// terminator. A Ctrl-Z that silently cut the source would hide every state
// after it (a later `main` would be reported missing with no hint why);
// kept, it is reported by the parser at its exact position, and a source
// means the same on every host.
#include "platform/windows_text.h"

namespace dodar {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the sequence at `text[index]`, advancing `index` past it. Accepts
// the encoded surrogates D800-DFFF (three bytes beginning ED A0-BF), which is
// how lone surrogates travel in UTF-8 here; anything else malformed yields
// U+FFFD for its first byte.
char32_t decodeOne(std::string_view text, size_t& index) {
  const unsigned char lead = static_cast<unsigned char>(text[index]);
  size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++index;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++index;
    return kReplacement;
  }
  if (index + length > text.size()) {
    ++index;
    return kReplacement;
  }
  for (size_t k = 1; k < length; ++k) {
    const unsigned char byte = static_cast<unsigned char>(text[index + k]);
    if (!isContinuation(byte)) {
      ++index;
      return kReplacement;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF) {
    ++index;
    return kReplacement;
  }
  index += length;
  return value;
}

void appendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v'; }

// One argument after the program name, in the form the splitting rules read
// back: 2n backslashes before a quote give n backslashes, 2n+1 give n and a
// literal quote; backslashes elsewhere are literal.
void appendQuotedArgument(std::string& line, std::string_view argument) {
  bool needsQuotes = argument.empty();
  for (char c : argument) needsQuotes = needsQuotes || isBlank(c) || c == '"';
  if (!needsQuotes) {
    line += argument;
    return;
  }
  line += '"';
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      line.append(2 * backslashes + 1, '\\');
    } else {
      line.append(backslashes, '\\');
    }
    backslashes = 0;
    line += c;
  }
  // The closing quote follows: the backslashes before it are doubled.
  line.append(2 * backslashes, '\\');
  line += '"';
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t index = 0;
  while (index < text.size()) {
    const char32_t value = decodeOne(text, index);
    if (value >= 0x10000) {
      const char32_t offset = value - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(value);
    }
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t index = 0; index < text.size(); ++index) {
    char32_t value = text[index];
    const bool high = value >= 0xD800 && value <= 0xDBFF;
    if (high && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (text[index + 1] - 0xDC00);
      ++index;
    }
    appendUtf8(out, value);
  }
  return out;
}

std::optional<std::string> windowsCommandLine(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::nullopt;
  const std::string& program = argv.front();
  if (program.find('"') != std::string::npos) return std::nullopt;
  bool quoteProgram = program.empty();
  for (char c : program) quoteProgram = quoteProgram || isBlank(c);
  std::string line = quoteProgram ? '"' + program + '"' : program;
  for (size_t k = 1; k < argv.size(); ++k) {
    line += ' ';
    appendQuotedArgument(line, argv[k]);
  }
  return line;
}

std::string crlfToLf(std::string text) {
  size_t kept = 0;
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n') continue;
    text[kept++] = text[index];
  }
  text.resize(kept);
  return text;
}

std::string lfToCrlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace dodar
