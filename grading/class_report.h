// The class report: one page of HTML for a teacher, with everything it
// needs inside it (its style and its one script; it loads nothing), that
// shows how many programs pass each case, the programs grouped by what they
// do, their points, and for each failure its first difference and a link
// that opens the playground with that program on that world.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "grading/case_report.h"
#include "platform/platform.h"

namespace dodar {

/// What the page links to, and how it reads the programs again for the
/// links.
struct ClassReportOptions {
  /// The playground page's address, as the teacher gave it; without it, the
  /// page installed beside dodar.
  std::optional<std::string> playground;
  /// Program files that are symbolic links are read too.
  bool followLinks = false;
};

/// The most failures listed under one program; the rest are counted.
constexpr size_t kFailuresShown = 20;

/// Writes the page for the programs checked on `checked`. Programs are
/// read through `platform` again, as the check read them, for the links.
void writeHtmlReport(const CheckedCases& checked, const ProgramResults& programs,
                     const ClassReportOptions& options, Platform& platform, std::ostream& out);

}  // namespace dodar
