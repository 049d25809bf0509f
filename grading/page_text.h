// A student's texts on the class report page: control characters as '?',
// as on the terminal, and markup characters and bytes that are not UTF-8
// escaped.
#pragma once

#include <string>
#include <string_view>

#include "grading/shown_text.h"

namespace dodar {

/// Text for the page, between tags.
inline std::string html(std::string_view text) { return xmlText(printable(text), false); }

/// Text for an attribute in double quotes.
inline std::string attribute(std::string_view text) { return xmlText(printable(text), true); }

/// Lines of a report for a <pre>.
inline std::string htmlLines(std::string_view text) { return xmlText(printableLines(text), false); }

}  // namespace dodar
