// The class report's links into the playground. A student's program and
// worlds reach the link only inside its fragment, in base64url, after the
// address that the teacher gave or where dodar's install puts the page.
#include "grading/class_report_links.h"

#include <variant>

#include "grading/page_text.h"
#include "grading/playground_link.h"
#include "grading/proof.h"
#include "grading/shown_text.h"
#include "platform/io_failure.h"
#include "platform/paths.h"

namespace dodar {

namespace {

/// The simulator input of one run on `world`.
std::string worldsInput(const std::vector<int>& world) { return "1\n" + worldText(world) + "\n"; }

}  // namespace

// Settles once, for all programs, where the links lead. An address in the options wins and is not
// checked; otherwise the page is looked for from the executable's path. If that path is not known
// there are no links at all, while a page missing from its expected place still gets links, with a
// note.
PageLinks::PageLinks(const ClassReportOptions& options, Platform& platform)
    : options_(options), platform_(platform) {
  if (options.playground) {
    // Cuts off a fragment the address may already have, since the links add their own:
    // "page.html#old" becomes "page.html". Without a '#', find() gives npos and substr() keeps the
    // whole address.
    page_ = options.playground->substr(0, options.playground->find('#'));
    return;
  }
  const std::optional<std::string> executable = platform.executablePath();
  if (!executable) {
    // Makes forProgram() return a reason for every program without reading any file.
    any_ = false;
    note_ =
        "Failures have no playground links: where the playground page is installed is not known "
        "here. Give <code>--playground=URL</code> to link them to one.";
    return;
  }
  const std::string page = installedPlaygroundPage(*executable);
  page_ = fileAddress(page);
  // Comparing the path with itself leaves only the question whether the file exists. The answer
  // affects the note alone; `page_` is already set.
  if (!platform.isSameExistingFile(page, page)) {
    note_ = "The playground page is not at <code>" + html(page) +
            "</code>, where dodar's install puts it: its links will not open until it is. "
            "Give <code>--playground=URL</code> to link to another.";
  }
}

// Returns either `start` or `none` filled, never both, and toWorld() tells them apart by whether
// `start` is empty. The reasons in `none` are finished HTML, so anything variable in them is
// escaped here.
PageLinks::ProgramLink PageLinks::forProgram(const std::string& file) {
  if (!any_) return {{}, "No link: no playground page is known."};
  // Follows symbolic links only when the options say so. The file may have changed or gone since
  // it was checked, so a failed read becomes a reason on the page and does not stop the report.
  std::variant<std::string, IoFailure> read =
      options_.followLinks ? platform_.readFile(file) : platform_.readFileRefusingLinks(file);
  if (const IoFailure* failure = std::get_if<IoFailure>(&read)) {
    return {{},
            "No link: the program could not be read again (" + html(formatIoFailure(*failure)) +
                ")."};
  }
  const std::string& text = std::get<std::string>(read);
  if (!isUtf8(text))
    return {{}, "No link: the program is not UTF-8 text, which the playground cannot open."};
  // A lower bound, as the file name is not counted: if the address and the text alone are too
  // long, no world can fit, and the link is not built. Base64url takes 4 characters for 3 bytes,
  // so a program of 3000 bytes adds about 4000.
  const size_t length = page_.size() + base64UrlLength(text.size());
  if (length > kLongestPlaygroundLink) {
    return {{},
            "No link: the program alone would make a link of " + std::to_string(length) +
                " characters, more than the playground's Share makes (" +
                std::to_string(kLongestPlaygroundLink) + ")."};
  }
  // The last field is left empty for toWorld() to fill. The file name is passed without its
  // folders.
  return {playgroundLink(page_, printable(fileNamePart(file)), text, ""), {}};
}

// Finishes a link for one world, or says why there is none. `what` is put in as HTML, so callers
// must escape any case name in it; `file` is used only for the label that screen readers read.
std::string PageLinks::toWorld(const ProgramLink& link, const std::string& file,
                               const std::vector<int>& world, const std::string& what) const {
  if (link.start.empty()) return "<span class=\"no-link\">" + link.none + "</span>";
  // The worlds are the link's last field, so the empty one it ends with
  // is replaced.
  const std::string input = worldsInput(world);
  // Checks the limit again, now with the world included, because a program that fits by itself may
  // not fit with a large world. Such a program can have links for some of its cases and a reason
  // in place of others.
  const size_t length = link.start.size() + base64UrlLength(input.size());
  if (length > kLongestPlaygroundLink) {
    return "<span class=\"no-link\">No link: the program and this world would make a link of " +
           std::to_string(length) + " characters, more than the playground's Share makes (" +
           std::to_string(kLongestPlaygroundLink) + ").</span>";
  }
  // Appending works because `start` ends where the encoded world belongs. The whole address is
  // escaped for the attribute, since the given page address may hold characters such as '&'. The
  // link opens a new tab, and `noopener` gives the opened page no handle on the report.
  return "<a class=\"open\" href=\"" + xmlText(link.start + base64Url(input)) +
         "\" target=\"_blank\" rel=\"noopener\">Open in the playground<span class=\"visually-hidden\">: " +
         html(fileNamePart(file)) + " on " + what + "</span></a>";
}

}  // namespace dodar
