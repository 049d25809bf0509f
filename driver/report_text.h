// The forms of a text that the reports show: on a terminal, as a word of a
// shell command, in JSON and in XML. Each walks the text a character at a
// time, and every case's report passes its names and details through them.
#pragma once

#include <string>
#include <string_view>

namespace dodar {

/// `text` with '?' for each control character (C0, DEL and C1, and a
/// lone byte that would be a C1 control on an 8-bit terminal), to show a
/// file name on a terminal or in a line of its own.
std::string printable(std::string_view text);

/// `text` as `printable` shows it, but with its line feeds and tabs kept:
/// for reports of several lines that quote what a student wrote.
std::string printableLines(std::string_view text);

/// `word` as one word of a POSIX shell command: as it is when it holds only
/// characters no shell treats specially, otherwise in single quotes.
std::string shellWord(std::string_view word);

/// Whether `text` is UTF-8 throughout: no overlong form, surrogate or code
/// point beyond U+10FFFF.
bool isUtf8(std::string_view text);

/// `text` as a JSON string, quotes included; bytes that are not UTF-8
/// become U+FFFD, and control characters (C1 too) are escaped.
std::string jsonString(std::string_view text);

/// `text` for an XML attribute in double quotes, or for character data when
/// not `attribute`; bytes that are not UTF-8 and characters XML cannot hold
/// become U+FFFD.
std::string xmlText(std::string_view text, bool attribute = true);

}  // namespace dodar
