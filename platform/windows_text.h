// The text conversions that the Windows host layer needs, kept free of any
// system header so that they are built and tested on every host: UTF-8 and
// UTF-16 (the Windows API's wide strings), the command line that a child
// process splits back into its argument vector, and the line terminators of
// text mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodar {

/// UTF-16 for UTF-8 text. A byte that does not belong to a well-formed
/// sequence becomes U+FFFD; the encoded form of a lone surrogate (which
/// `utf16ToUtf8` produces) becomes that surrogate again, so every wide string
/// survives the round trip.
std::u16string utf8ToUtf16(std::string_view text);

/// UTF-8 for UTF-16 text. A lone surrogate, which Windows file names may
/// hold, is encoded like any other code point rather than replaced.
std::string utf16ToUtf8(std::u16string_view text);

/// The command line that `CommandLineToArgvW` and the C runtime's start-up
/// code split back into exactly `argv`: arguments separated by one space, an
/// argument quoted when it is empty or holds a blank or a quote, backslashes
/// doubled only where they stand before a quote. The program name is never
/// escaped, only quoted, since the system reads it up to the next quote;
/// empty `argv` or a program name holding a quote has no command line.
std::optional<std::string> windowsCommandLine(const std::vector<std::string>& argv);

/// Text as text mode reads it: every CR LF becomes LF. A lone CR stays, and
/// so does Ctrl-Z (code 26), which is an ordinary character here rather than
/// the end of the file. Done in place: a source can be large.
std::string crlfToLf(std::string text);

/// Text as text mode writes it: every LF becomes CR LF.
std::string lfToCrlf(std::string_view text);

}  // namespace dodar
