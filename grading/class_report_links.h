// Where the class report's links lead, and each program's link to the
// playground on a world, or why it has none.
#pragma once

#include <string>
#include <vector>

#include "grading/class_report.h"
#include "platform/platform.h"

namespace dodar {

/// The links of one page: into the playground page that the options name,
/// or else the one installed beside this dodar.
class PageLinks {
 public:
  /// A program's part of its links: its name and text in the fragment, or
  /// why it has none.
  struct ProgramLink {
    std::string start;
    std::string none;
  };

  /// `platform` tells where dodar is installed, and reads the programs
  /// again for their links.
  PageLinks(const ClassReportOptions& options, Platform& platform);

  /// A note for the page's head on where its links lead, when one is
  /// needed; empty otherwise.
  const std::string& note() const { return note_; }

  /// The part of the links of the program `file`.
  ProgramLink forProgram(const std::string& file);

  /// The link to the program of `link` on `world`, `what` naming the world
  /// for a screen reader, or why there is none.
  std::string toWorld(const ProgramLink& link, const std::string& file,
                      const std::vector<int>& world, const std::string& what) const;

 private:
  const ClassReportOptions& options_;
  Platform& platform_;
  std::string page_;
  std::string note_;
  bool any_ = true;
};

}  // namespace dodar
