// The class report as one HTML page. Every text from a student's file (file
// names, compile reports, the details that quote them) goes through `html`
// or `attribute`: control characters become '?', as on the terminal, and
// markup characters and bytes that are not UTF-8 are escaped. Nothing a
// student wrote reaches an address but inside the playground link's
// fragment, as percent-encoding or base64url, after an address the teacher
// chose. The page's script is allowed by its hash alone, so that even text
// that slipped through as markup could run no script, and the page may
// load nothing at all.
#include "grading/class_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <variant>
#include <vector>

#include "grading/proof.h"
#include "platform/io_failure.h"
#include "platform/paths.h"

namespace dodar {

namespace {

// The sorting of the tables, and the opening of a program's failures when
// a link leads to it. Its hash below is the one the page's policy allows:
// a change here needs its new hash there (tests/class_report checks it).
constexpr std::string_view kScript = R"js(
"use strict";
const sortStatus = document.getElementById("sort-status");
for (const table of document.querySelectorAll("table[data-sortable]")) {
  const heads = [...table.tHead.rows[0].cells];
  const body = table.tBodies[0];
  [...body.rows].forEach((row, index) => { row.dataset.order = index; });
  heads.forEach((head, column) => {
    const button = head.querySelector("button");
    if (!button) return;
    button.addEventListener("click", () => {
      const numeric = head.dataset.type === "number";
      const was = head.getAttribute("aria-sort");
      const ascending = was ? was === "descending" : !numeric;
      for (const other of heads) other.removeAttribute("aria-sort");
      head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = (row) => {
        const cell = row.cells[column];
        const value = cell.dataset.value ?? cell.textContent;
        return numeric ? Number(value) : value;
      };
      const rows = [...body.rows].sort((a, b) => {
        const x = key(a), y = key(b);
        const order = numeric ? x - y : x.localeCompare(y, "en", { numeric: true, sensitivity: "base" });
        return (ascending ? order : -order) || a.dataset.order - b.dataset.order;
      });
      body.append(...rows);
      sortStatus.textContent = `${table.caption.textContent}: sorted by ${button.textContent}, ` +
        (ascending ? "ascending" : "descending");
    });
  });
}
function openLinkedProgram() {
  const target = location.hash.length > 1 && document.getElementById(location.hash.slice(1));
  const details = target && target.querySelector("details");
  if (details) details.open = true;
}
addEventListener("hashchange", openLinkedProgram);
openLinkedProgram();
)js";
constexpr std::string_view kScriptHash = "sha256-cYzrWel6iVqPc5O30xmAogcJm4aaQ5z9MAbIu8m/d2E=";

// Readable from 390 pixels up: the page never scrolls sideways, a table
// that is too wide scrolls in its own box. The colours keep a contrast of
// 4.5:1 or more against what they are on.
constexpr std::string_view kStyle = R"css(
:root { --ink: #1b1f24; --muted: #4b5563; --line: #d0d7de; --soft: #f3f5f7; --link: #0a4f9c;
  --passed: #1a7431; --failed: #b42318; color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; color: var(--ink);
  background: #fff; overflow-wrap: break-word; }
header, main { max-width: 70rem; margin: 0 auto; padding: 0 1rem; }
header { padding-top: 1rem; }
h1 { font-size: 1.5rem; line-height: 1.25; margin: 0 0 .5rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 .5rem; border-bottom: 2px solid var(--line); }
h3 { font-size: 1.05rem; margin: 0 0 .25rem; }
a { color: var(--link); }
a:focus-visible, button:focus-visible, summary:focus-visible, .scroll:focus-visible {
  outline: 3px solid var(--link); outline-offset: 2px; }
code, pre { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .9em; }
.facts { margin: 0; padding: 0; list-style: none; color: var(--muted); }
.facts li { display: inline; }
.facts li + li::before { content: " · "; }
.summary { font-weight: 600; margin: .5rem 0; }
.note { border-left: 4px solid #9a6700; background: #fff8e6; padding: .5rem .75rem; }
nav ul { display: flex; flex-wrap: wrap; gap: .25rem 1rem; padding: 0; margin: .5rem 0 0; list-style: none; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; }
thead th + th, td { padding-left: 1.25rem; }
caption { text-align: left; color: var(--muted); padding-bottom: .25rem; }
th, td { text-align: left; vertical-align: top; padding: .3rem .5rem; border-bottom: 1px solid var(--line); }
thead th { border-bottom: 2px solid var(--ink); white-space: nowrap; }
tbody th { font-weight: normal; }
tfoot th, tfoot td { border-bottom: 0; font-style: italic; }
.number { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
.number.wraps { white-space: normal; }
th button { font: inherit; font-weight: 700; color: inherit; background: none; border: 0; padding: .1rem 0;
  cursor: pointer; text-align: inherit; }
th button::after { content: "\a0\2195"; color: var(--muted); }
th[aria-sort=ascending] button::after { content: "\a0\25B2"; color: inherit; }
th[aria-sort=descending] button::after { content: "\a0\25BC"; color: inherit; }
.bar { display: inline-block; width: 5rem; height: .7rem; margin-right: .4rem; background: #e4e8ec;
  border-radius: 3px; overflow: hidden; vertical-align: middle; }
.bar > span { display: block; height: 100%; background: var(--passed); }
.verdict { display: inline-block; padding: 0 .35rem; border-radius: 3px; color: #fff;
  font-size: .85em; font-weight: 700; text-align: center; }
.v-passed, .v-proved { background: var(--passed); }
.v-wrong, .v-disproved { background: var(--failed); }
.v-error { background: #9a3412; }
.v-loop { background: #6b21a8; }
.v-limit, .v-unknown { background: #7a4a00; }
.v-compile { background: #4b5563; }
.group { border: 1px solid var(--line); border-radius: 6px; padding: .75rem; margin: 0 0 1rem; }
.pattern { margin: .25rem 0; }
.strip { display: flex; flex-wrap: wrap; gap: 2px; list-style: none; padding: 0; margin: .25rem 0 .5rem; }
.strip li { width: 1.2rem; height: 1.2rem; border-radius: 2px; color: #fff; font-size: .75rem;
  line-height: 1.2rem; text-align: center; }
.programs { list-style: none; padding: 0; margin: 0; }
.programs > li { border-top: 1px solid var(--line); padding: .35rem 0; }
.programs > li:target { background: #eef5ff; }
summary { cursor: pointer; }
.name { overflow-wrap: anywhere; font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .95em; }
.score { color: var(--muted); white-space: nowrap; }
.failures { list-style: none; padding-left: 1rem; margin: .25rem 0; }
.failures li { margin: .35rem 0; }
.failures .verdict { min-width: 4.5rem; }
.case { font-weight: 600; }
.no-link { color: var(--muted); font-style: italic; }
.open, .no-link { margin-left: .5rem; }
.open { white-space: nowrap; }
pre { white-space: pre-wrap; background: var(--soft); padding: .5rem; margin: .25rem 0; }
@media (max-width: 40rem) {
  header, main { padding: 0 .75rem; }
  table { font-size: .875rem; }
  thead th, thead th.number { white-space: normal; }
  th:not([aria-sort]) button::after { content: none; }
  th, td { padding: .3rem .2rem; }
  thead th + th, td { padding-left: .5rem; }
  .bar { width: 3rem; }
}
.visually-hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%);
  white-space: nowrap; }
)css";

/// Text for the page, between tags.
std::string html(std::string_view text) { return xmlText(printable(text), false); }

/// Text for an attribute in double quotes.
std::string attribute(std::string_view text) { return xmlText(printable(text), true); }

/// Lines of a report for a <pre>.
std::string htmlLines(std::string_view text) { return xmlText(printableLines(text), false); }

/// `bytes` percent-encoded, every byte but ASCII letters, digits and `keep`.
std::string percentEncoded(std::string_view bytes, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

/// The length of `bytes` in base64url without padding.
size_t base64UrlLength(size_t bytes) { return bytes / 3 * 4 + (bytes % 3 == 0 ? 0 : bytes % 3 + 1); }

std::string plural(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string percentOf(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

/// The simulator input of one run on `world`.
std::string worldsInput(const std::vector<int>& world) { return "1\n" + worldText(world) + "\n"; }

/// A verdict as the page shows it.
std::string verdictBadge(Verdict verdict) {
  const std::string name(verdictName(verdict));
  return "<span class=\"verdict v-" + name + "\">" + name + "</span>";
}

/// The mark of a verdict in a group's strip.
std::string_view verdictMark(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed: case Verdict::kProved: return "\xE2\x9C\x93";          // check mark
    case Verdict::kWrong: case Verdict::kDisproved: return "\xE2\x9C\x97";        // ballot x
    case Verdict::kError: return "!";
    case Verdict::kLoop: return "\xE2\x86\xBB";                                    // loop arrow
    case Verdict::kLimit: case Verdict::kUnknown: return "?";
    case Verdict::kCompile: return "-";
  }
  return "";
}

/// One case's column of the report.
struct CaseColumn {
  std::string name;
  Points points = 0;
  size_t passing = 0;
};

/// Programs that did the same: the same verdict on every case, and the same
/// proof verdict.
struct Group {
  std::vector<Verdict> verdicts;
  std::optional<Verdict> proof;
  bool compiles = true;
  Points earned = 0;
  size_t passed = 0;
  std::vector<size_t> programs;
};

/// Where the links lead.
struct Links {
  std::string page;
  /// A note for the page's head on the page's default, when there is one.
  std::string note;
  bool any = true;
};

Links linksOf(const ClassReportOptions& options, Platform& platform) {
  Links links;
  if (options.playground) {
    links.page = options.playground->substr(0, options.playground->find('#'));
    return links;
  }
  const std::optional<std::string> executable = platform.executablePath();
  if (!executable) {
    links.any = false;
    links.note = "Failures have no playground links: where the playground page is installed is not known "
                 "here. Give <code>--playground=URL</code> to link them to one.";
    return links;
  }
  const std::string page = installedPlaygroundPage(*executable);
  links.page = fileAddress(page);
  if (!platform.isSameExistingFile(page, page)) {
    links.note = "The playground page is not at <code>" + html(page) +
                 "</code>, where dodar's install puts it: its links will not open until it is. "
                 "Give <code>--playground=URL</code> to link to another.";
  }
  return links;
}

class PageWriter {
 public:
  PageWriter(const CheckedCases& checked, const ProgramResults& programs,
             const ClassReportOptions& options, Platform& platform, std::ostream& out)
      : checked_(checked), programs_(programs), options_(options), platform_(platform), out_(out),
        links_(linksOf(options, platform)) {}

  void write() {
    gather();
    writeHead();
    writeCases();
    writePrograms();
    writeGroups();
    out_ << "<p id=\"sort-status\" class=\"visually-hidden\" aria-live=\"polite\"></p>\n</main>\n<script>"
         << kScript << "</script>\n</body>\n</html>\n";
  }

 private:
  void gather() {
    findCommonFolder();
    CasesReader reader = checked_.cases.read();
    while (const std::optional<TestCase> testCase = reader.next()) {
      cases_.push_back({testCase->name, testCase->points, 0});
      totalPoints_ += testCase->points;
    }
    std::map<std::tuple<bool, std::vector<Verdict>, std::optional<Verdict>>, size_t> byBehaviour;
    groupOf_.resize(programs_.size());
    earned_.resize(programs_.size());
    for (size_t p = 0; p < programs_.size(); ++p) {
      const std::vector<Verdict>& verdicts = programs_.verdicts(p);
      for (size_t c = 0; c < verdicts.size() && c < cases_.size(); ++c) {
        if (verdicts[c] == Verdict::kPassed) ++cases_[c].passing;
      }
      const Points earned = programs_.points(p);
      earned_[p] = earned;
      const std::optional<Proof>& proof = programs_.proof(p);
      if (proof && proof->verdict == Verdict::kProved) ++proved_;
      const bool compiles = !programs_.compileErrors(p).has_value();
      if (!compiles) ++notCompiling_;
      const std::optional<Verdict> proofVerdict =
          proof ? std::optional<Verdict>(proof->verdict) : std::nullopt;
      const auto [at, added] =
          byBehaviour.try_emplace(std::make_tuple(compiles, verdicts, proofVerdict), groups_.size());
      if (added) {
        groups_.push_back({verdicts, proofVerdict, compiles, earned,
                           static_cast<size_t>(std::count(verdicts.begin(), verdicts.end(), Verdict::kPassed)),
                           {}});
      }
      groups_[at->second].programs.push_back(p);
      const bool passedAll = compiles && groups_[at->second].passed == cases_.size() &&
                             (!checked_.proof || (proof && proof->verdict == Verdict::kProved));
      if (passedAll) ++passedAll_;
    }
    // The best first, and among equals the largest; programs that do not
    // compile last.
    std::stable_sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
      const bool aProved = a.proof == Verdict::kProved, bProved = b.proof == Verdict::kProved;
      return std::make_tuple(!a.compiles, -a.earned, -static_cast<long long>(a.passed), !aProved,
                             -static_cast<long long>(a.programs.size())) <
             std::make_tuple(!b.compiles, -b.earned, -static_cast<long long>(b.passed), !bProved,
                             -static_cast<long long>(b.programs.size()));
    });
    for (size_t g = 0; g < groups_.size(); ++g) {
      for (const size_t p : groups_[g].programs) groupOf_[p] = g;
    }
  }

  /// The folder that holds every program, when they share one; each is
  /// shown by its name from there.
  void findCommonFolder() {
    if (programs_.size() < 2) return;
    const std::string& first = programs_.file(0);
    folder_ = first.substr(0, first.size() - fileNamePart(first).size());
    for (size_t p = 1; p < programs_.size() && !folder_.empty(); ++p) {
      while (!folder_.empty() && !programs_.file(p).starts_with(folder_)) {
        const size_t separator =
            folder_.size() < 2 ? std::string::npos : folder_.find_last_of("/\\", folder_.size() - 2);
        folder_.resize(separator == std::string::npos ? 0 : separator + 1);
      }
    }
  }

  /// A program's name as the page shows it, with a chance to break the line
  /// after each folder.
  std::string shownName(size_t p) const {
    std::string shown = html(std::string_view(programs_.file(p)).substr(folder_.size()));
    for (size_t at = shown.find('/'); at != std::string::npos; at = shown.find('/', at + 6)) {
      shown.insert(at + 1, "<wbr>");
    }
    return shown;
  }

  std::string pointsOf(Points earned) const {
    return pointsText(earned) + " of " + pointsText(totalPoints_);
  }

  void writeHead() {
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src '"
         << kScriptHash << "'; base-uri 'none'; form-action 'none'\">\n"
         << "<meta name=\"generator\" content=\"dodar --format=html\">\n"
         << "<title>" << html(fileNamePart(checked_.casesFile)) << ": class report</title>\n<style>"
         << kStyle << "</style>\n</head>\n<body>\n<header>\n<h1>Class report on <code>"
         << html(checked_.casesFile) << "</code></h1>\n<ul class=\"facts\">\n<li>"
         << plural(programs_.size(), "program", "programs");
    if (!folder_.empty()) out_ << " in <code>" << html(folder_) << "</code>";
    out_ << "</li>\n<li>"
         << plural(cases_.size(), "case", "cases") << " worth " << pointsText(totalPoints_)
         << (totalPoints_ == 100 ? " point" : " points") << "</li>\n";
    if (checked_.proof) {
      out_ << "<li>proof on " << proofName(*checked_.proof) << ", "
           << (checked_.model ? "equal to the model <code>" + html(*checked_.model) + "</code>"
                              : std::string("without a run-time error"))
           << "</li>\n";
    }
    out_ << "</ul>\n<p class=\"summary\">" << passedAll_ << " of " << programs_.size()
         << (programs_.size() == 1 ? " program passes" : " programs pass") << " every case"
         << (checked_.proof ? " and the proof" : "");
    if (notCompiling_ > 0) {
      out_ << "; " << notCompiling_ << (notCompiling_ == 1 ? " does" : " do") << " not compile";
    }
    out_ << ".</p>\n";
    if (!links_.note.empty()) out_ << "<p class=\"note\">" << links_.note << "</p>\n";
    out_ << "<nav aria-label=\"Sections\"><ul><li><a href=\"#cases\">Cases</a></li>"
            "<li><a href=\"#programs\">Programs</a></li>"
            "<li><a href=\"#groups\">Programs by behaviour</a></li></ul></nav>\n</header>\n<main>\n";
  }

  void writeCases() {
    const size_t all = programs_.size();
    out_ << "<section aria-labelledby=\"cases\">\n<h2 id=\"cases\">Cases</h2>\n"
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Cases, scrollable\">\n"
            "<table data-sortable>\n<caption>How many programs pass each case (a column's name sorts by it)</caption>\n"
            "<thead><tr><th scope=\"col\"><button type=\"button\">Case</button></th>"
            "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Points</button></th>"
            "<th scope=\"col\" data-type=\"number\"><button type=\"button\">Programs passing</button></th>"
            "</tr></thead>\n<tbody>\n";
    for (const CaseColumn& column : cases_) {
      out_ << "<tr><th scope=\"row\">" << html(column.name) << "</th><td class=\"number\" data-value=\""
           << column.points << "\">" << pointsText(column.points) << "</td>" << passingCell(column.passing, all)
           << "</tr>\n";
    }
    out_ << "</tbody>\n";
    if (checked_.proof) {
      out_ << "<tfoot><tr><th scope=\"row\">Proof on " << proofName(*checked_.proof)
           << "</th><td class=\"number\">none</td>" << passingCell(proved_, all) << "</tr></tfoot>\n";
    }
    out_ << "</table>\n</div>\n</section>\n";
  }

  static std::string passingCell(size_t passing, size_t all) {
    return "<td data-value=\"" + std::to_string(passing) + "\"><span class=\"bar\" aria-hidden=\"true\">"
           "<span style=\"width:" + percentOf(passing, all) + "%\"></span></span>" +
           std::to_string(passing) + " of " + std::to_string(all) + "</td>";
  }

  void writePrograms() {
    out_ << "<section aria-labelledby=\"programs\">\n<h2 id=\"programs\">Programs</h2>\n"
            "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Programs, scrollable\">\n"
            "<table data-sortable>\n<caption>Points and cases passed of each program (a column's name sorts by it)</caption>\n"
            "<thead><tr><th scope=\"col\"><button type=\"button\">Program</button></th>"
            "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Points</button></th>"
            "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Cases passed</button></th>";
    if (checked_.proof) out_ << "<th scope=\"col\"><button type=\"button\">Proof</button></th>";
    out_ << "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Group</button></th>"
            "</tr></thead>\n<tbody>\n";
    for (size_t p = 0; p < programs_.size(); ++p) {
      const Group& group = groups_[groupOf_[p]];
      out_ << "<tr><th scope=\"row\"><a class=\"name\" href=\"#p" << p << "\">" << shownName(p)
           << "</a></th><td class=\"number\" data-value=\"" << earned_[p] << "\">" << pointsOf(earned_[p])
           << "</td>";
      if (group.compiles) {
        out_ << "<td class=\"number\" data-value=\"" << group.passed << "\">" << group.passed << " of "
             << cases_.size() << "</td>";
      } else {
        out_ << "<td class=\"number wraps\" data-value=\"-1\">does not compile</td>";
      }
      if (checked_.proof) {
        out_ << "<td>" << (group.proof ? verdictBadge(*group.proof) : std::string("none")) << "</td>";
      }
      out_ << "<td class=\"number\" data-value=\"" << groupOf_[p] + 1 << "\"><a href=\"#g" << groupOf_[p] + 1
           << "\">" << groupOf_[p] + 1 << "</a></td></tr>\n";
    }
    out_ << "</tbody>\n</table>\n</div>\n</section>\n";
  }

  /// What the programs of a group do, in words.
  std::string patternText(const Group& group) const {
    if (!group.compiles) return "Do not compile, or cannot be read.";
    std::string text = group.passed == cases_.size()
                           ? std::string(cases_.size() == 1 ? "Pass the case." : "Pass every case.")
                           : "Pass " + std::to_string(group.passed) + " of " + std::to_string(cases_.size()) +
                                 " cases.";
    for (Verdict verdict = Verdict::kWrong; verdict <= Verdict::kLimit;
         verdict = static_cast<Verdict>(static_cast<int>(verdict) + 1)) {
      std::vector<size_t> failing;
      for (size_t c = 0; c < group.verdicts.size(); ++c) {
        if (group.verdicts[c] == verdict) failing.push_back(c);
      }
      if (failing.empty()) continue;
      text += " " + verdictBadge(verdict) + " ";
      constexpr size_t kNamesShown = 8;
      for (size_t i = 0; i < failing.size() && i < kNamesShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::string("\xE2\x80\x9C") + html(cases_[failing[i]].name) +
                "\xE2\x80\x9D";
      }
      if (failing.size() > kNamesShown) text += " and " + std::to_string(failing.size() - kNamesShown) + " more";
      text += ".";
    }
    if (group.proof) text += " Proof: " + verdictBadge(*group.proof) + ".";
    return text;
  }

  void writeGroups() {
    out_ << "<section aria-labelledby=\"groups\">\n<h2 id=\"groups\">Programs by behaviour</h2>\n"
            "<p>Programs with the same verdict on every case"
         << (checked_.proof ? " and the same proof" : "")
         << " form a group. Open a program for its failures: each with the first difference and a link "
            "that opens the playground with the program on that case's world.</p>\n";
    for (size_t g = 0; g < groups_.size(); ++g) {
      const Group& group = groups_[g];
      out_ << "<article class=\"group\" aria-labelledby=\"g" << g + 1 << "\">\n<h3 id=\"g" << g + 1
           << "\">Group " << g + 1 << ": " << plural(group.programs.size(), "program", "programs");
      if (group.compiles) out_ << ", " << pointsOf(group.earned) << " points";
      out_ << "</h3>\n<p class=\"pattern\">" << patternText(group) << "</p>\n";
      if (group.compiles && group.verdicts.size() <= 100) {
        out_ << "<ol class=\"strip\" aria-hidden=\"true\">";
        for (size_t c = 0; c < group.verdicts.size(); ++c) {
          out_ << "<li class=\"v-" << verdictName(group.verdicts[c]) << "\" title=\"" << attribute(cases_[c].name)
               << ": " << verdictName(group.verdicts[c]) << "\">" << verdictMark(group.verdicts[c]) << "</li>";
        }
        if (group.proof) {
          out_ << "<li class=\"v-" << verdictName(*group.proof) << "\" title=\"proof: "
               << verdictName(*group.proof) << "\">" << verdictMark(*group.proof) << "</li>";
        }
        out_ << "</ol>\n";
      }
      out_ << "<ul class=\"programs\">\n";
      for (const size_t p : group.programs) writeProgram(p, group);
      out_ << "</ul>\n</article>\n";
    }
    out_ << "</section>\n";
  }

  void writeProgram(size_t p, const Group& group) {
    const std::string& file = programs_.file(p);
    const std::string score =
        "<span class=\"score\">" + pointsOf(earned_[p]) + (totalPoints_ == 100 ? " point" : " points") + "</span>";
    out_ << "<li id=\"p" << p << "\">";
    if (const std::optional<std::string>& errors = programs_.compileErrors(p)) {
      out_ << "<details><summary><span class=\"name\">" << shownName(p) << "</span> " << score
           << "</summary>\n<pre>" << htmlLines(*errors) << "</pre></details></li>\n";
      return;
    }
    const std::optional<Proof>& proof = programs_.proof(p);
    const bool proofFailed = proof && proof->verdict != Verdict::kProved;
    const size_t failures = cases_.size() - group.passed + (proofFailed ? 1 : 0);
    if (failures == 0) {
      out_ << "<span class=\"name\">" << shownName(p) << "</span> " << score << "</li>\n";
      return;
    }
    out_ << "<details><summary><span class=\"name\">" << shownName(p) << "</span> " << score << ", "
         << plural(failures, "failure", "failures") << "</summary>\n<ul class=\"failures\">\n";
    const ProgramLink link = programLink(file);
    CasesReader reader = checked_.cases.read();
    size_t shown = 0;
    programs_.forEachCase(p, [&](const CaseResult& one) {
      const std::optional<TestCase> testCase = reader.next();
      if (one.verdict == Verdict::kPassed || !testCase || shown == kFailuresShown) return;
      ++shown;
      out_ << "<li>" << verdictBadge(one.verdict) << " <span class=\"case\">" << html(testCase->name)
           << "</span>: <span class=\"detail\">" << html(one.detail) << "</span>"
           << worldLink(link, file, testCase->world, "case \xE2\x80\x9C" + html(testCase->name) + "\xE2\x80\x9D")
           << "</li>\n";
    });
    const size_t caseFailures = cases_.size() - group.passed;
    if (caseFailures > shown) {
      out_ << "<li>and " << plural(caseFailures - shown, "more failure", "more failures")
           << ": the text report lists them all</li>\n";
    }
    if (proofFailed) {
      out_ << "<li>" << verdictBadge(proof->verdict) << " <span class=\"case\">proof on "
           << proofName(*checked_.proof) << "</span>: <span class=\"detail\">" << html(proof->what);
      if (!proof->world.empty()) {
        out_ << ": <code>" << worldText(proof->world) << "</code>";
        if (proof->modelEnd) out_ << "; the model ends with <code>" << html(*proof->modelEnd) << "</code>,";
        out_ << " the program with <code>" << html(proof->programEnd) << "</code>";
      }
      out_ << "</span>";
      if (!proof->world.empty()) out_ << worldLink(link, file, proof->world, "the proof's world");
      out_ << "</li>\n";
    }
    out_ << "</ul></details></li>\n";
  }

  /// A program's part of its links: its name and text in the fragment, or
  /// why it has none.
  struct ProgramLink {
    std::string start;
    std::string none;
  };

  ProgramLink programLink(const std::string& file) {
    if (!links_.any) return {{}, "No link: no playground page is known."};
    std::variant<std::string, IoFailure> read =
        options_.followLinks ? platform_.readFile(file) : platform_.readFileRefusingLinks(file);
    if (const IoFailure* failure = std::get_if<IoFailure>(&read)) {
      return {{}, "No link: the program could not be read again (" + html(formatIoFailure(*failure)) + ")."};
    }
    const std::string& text = std::get<std::string>(read);
    if (!isUtf8(text)) return {{}, "No link: the program is not UTF-8 text, which the playground cannot open."};
    const size_t length = links_.page.size() + base64UrlLength(text.size());
    if (length > kLongestPlaygroundLink) {
      return {{}, "No link: the program alone would make a link of " + std::to_string(length) +
                      " characters, more than the playground's Share makes (" +
                      std::to_string(kLongestPlaygroundLink) + ")."};
    }
    return {playgroundLink(links_.page, printable(fileNamePart(file)), text, ""), {}};
  }

  /// The link to the program of `link` on `world`, or why there is none.
  std::string worldLink(const ProgramLink& link, const std::string& file, const std::vector<int>& world,
                        const std::string& what) const {
    if (link.start.empty()) return "<span class=\"no-link\">" + link.none + "</span>";
    // The worlds are the link's last field, so the empty one it ends with
    // is replaced.
    const std::string input = worldsInput(world);
    const size_t length = link.start.size() + base64UrlLength(input.size());
    if (length > kLongestPlaygroundLink) {
      return "<span class=\"no-link\">No link: the program and this world would make a link of " +
             std::to_string(length) + " characters, more than the playground's Share makes (" +
             std::to_string(kLongestPlaygroundLink) + ").</span>";
    }
    return "<a class=\"open\" href=\"" + xmlText(link.start + base64Url(input)) +
           "\" target=\"_blank\" rel=\"noopener\">Open in the playground<span class=\"visually-hidden\">: " +
           html(fileNamePart(file)) + " on " + what + "</span></a>";
  }

  const CheckedCases& checked_;
  const ProgramResults& programs_;
  const ClassReportOptions& options_;
  Platform& platform_;
  std::ostream& out_;
  const Links links_;
  std::string folder_;
  std::vector<CaseColumn> cases_;
  Points totalPoints_ = 0;
  std::vector<Group> groups_;
  std::vector<size_t> groupOf_;
  std::vector<Points> earned_;
  size_t passedAll_ = 0;
  size_t notCompiling_ = 0;
  size_t proved_ = 0;
};

}  // namespace

void writeHtmlReport(const CheckedCases& checked, const ProgramResults& programs,
                     const ClassReportOptions& options, Platform& platform, std::ostream& out) {
  PageWriter(checked, programs, options, platform, out).write();
}

std::string installedPlaygroundPage(std::string_view executable) {
  std::string path = folderAbove(executable) + "share/dodar/zevarev-playground.html";
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string fileAddress(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return std::string(slashed.starts_with('/') ? "file://" : "file:///") + percentEncoded(slashed, "-._~/:");
}

std::string base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve(base64UrlLength(bytes.size()));
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const uint32_t word = static_cast<unsigned char>(bytes[at]) << 16 |
                          static_cast<unsigned char>(bytes[at + 1]) << 8 | static_cast<unsigned char>(bytes[at + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(word >> shift) & 63];
  }
  const size_t left = bytes.size() - at;
  if (left > 0) {
    uint32_t word = static_cast<unsigned char>(bytes[at]) << 16;
    if (left == 2) word |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    for (size_t i = 0; i <= left; ++i) out += kAlphabet[(word >> (18 - 6 * i)) & 63];
  }
  return out;
}

std::string playgroundLink(std::string_view page, std::string_view name, std::string_view program,
                           std::string_view worlds) {
  return std::string(page) + "#name=" + percentEncoded(name, "*-._") + "&program=" + base64Url(program) +
         "&worlds=" + base64Url(worlds);
}

}  // namespace dodar
