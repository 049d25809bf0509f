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
#include <vector>

#include "grading/class_report_links.h"
#include "grading/class_report_style.h"
#include "grading/page_text.h"
#include "grading/proof.h"
#include "platform/paths.h"

namespace dodar {

namespace {

// Picks the singular only for exactly 1, so 0 takes the plural: 0 gives "0 programs", 1 "1
// program". The result goes into the page as it is, so callers pass fixed words, not text that
// needs escaping.
std::string plural(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Gives the number for a CSS width, without the percent sign, to one decimal: 1 of 3 gives "33.3".
// A whole of 0 gives "0.0" instead of dividing by zero. The buffer is ample as long as `part` is
// no larger than `whole`, where the longest text is "100.0".
std::string percentOf(size_t part, size_t whole) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f",
                whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

/// A verdict as the page shows it.
std::string verdictBadge(Verdict verdict) {
  // The name serves both as the visible text and as the end of the CSS class, so each verdict name
  // needs a matching `.v-` rule in kPageStyle. Without one the badge's white text would have no
  // background of its own.
  const std::string name(verdictName(verdict));
  return "<span class=\"verdict v-" + name + "\">" + name + "</span>";
}

/// The mark of a verdict in a group's strip.
std::string_view verdictMark(Verdict verdict) {
  // Verdicts that share a mark here also share a colour in the style: passed with proved, wrong
  // with disproved, limit with unknown. There is no default branch, so a compiler that checks
  // switches over enums can point out a verdict added later.
  switch (verdict) {
    case Verdict::kPassed:
    case Verdict::kProved: return "\xE2\x9C\x93";  // check mark
    case Verdict::kWrong:
    case Verdict::kDisproved: return "\xE2\x9C\x97";  // ballot x
    case Verdict::kError: return "!";
    case Verdict::kLoop: return "\xE2\x86\xBB";  // loop arrow
    case Verdict::kLimit:
    case Verdict::kUnknown: return "?";
    case Verdict::kCompile: return "-";
  }
  // Reached only for a value that is none of the enumerators above; the square in the strip is
  // then left blank.
  return "";
}

/// One case's column of the report.
struct CaseColumn {
  std::string name;
  Points points = 0;
  // Starts at 0 when the cases are read and is raised once for each program that passes, so it
  // never exceeds the number of programs.
  size_t passing = 0;
};

/// Programs that did the same: the same verdict on every case, and the same
/// proof verdict.
struct Group {
  // One verdict per case, in case order: position c here belongs to `cases_[c]`, which is how the
  // strip and the pattern text find a case's name.
  std::vector<Verdict> verdicts;
  // Empty when the programs have no proof result, which is a different behaviour from any verdict,
  // kUnknown included.
  std::optional<Verdict> proof;
  bool compiles = true;
  Points earned = 0;
  size_t passed = 0;
  // Indices into `programs_`, in the order the programs were given, since gather() appends them
  // while counting up.
  std::vector<size_t> programs;
};

// Builds the page in two phases: gather() reads all results once and fills the fields below, then
// the write functions stream the sections from those fields. The per-program details are the
// exception: writeProgram() goes back to the results, the cases and, through `links_`, the program
// files. The writer holds references to the results and the stream, so they must outlive it.
class PageWriter {
 public:
  PageWriter(const CheckedCases& checked, const ProgramResults& programs,
             const ClassReportOptions& options, Platform& platform, std::ostream& out)
      : checked_(checked), programs_(programs), out_(out), links_(options, platform) {}

  // Runs once per object: gather() appends to `cases_` and adds to the counters without clearing
  // them, so a second call would count everything twice. It must come first, because even the head
  // shows totals. writeHead() opens the main element that is closed here. The script comes last
  // because it looks up the tables and the status paragraph as soon as it runs, and it is written
  // with nothing between it and its tags because its hash covers every character there.
  void write() {
    gather();
    writeHead();
    writeCases();
    writePrograms();
    writeGroups();
    out_
        << "<p id=\"sort-status\" class=\"visually-hidden\" aria-live=\"polite\"></p>\n</main>\n<script>"
        << kPageScript << "</script>\n</body>\n</html>\n";
  }

 private:
  void gather() {
    // Sets `folder_`, which shownName() cuts off every file name, so it has to be known before any
    // name is written.
    findCommonFolder();
    CasesReader reader = checked_.cases.read();
    // Only the name and points of each case are kept, not its world; writeProgram() reads the
    // cases a second time when it needs the worlds.
    while (const std::optional<TestCase> testCase = reader.next()) {
      cases_.push_back({testCase->name, testCase->points, 0});
      totalPoints_ += testCase->points;
    }
    // Maps a behaviour to its index in `groups_`. The indices hold only until the sort below,
    // which is why `groupOf_` is filled afterwards and not in the loop.
    std::map<std::tuple<bool, std::vector<Verdict>, std::optional<Verdict>>, size_t> byBehaviour;
    groupOf_.resize(programs_.size());
    earned_.resize(programs_.size());
    for (size_t p = 0; p < programs_.size(); ++p) {
      const std::vector<Verdict>& verdicts = programs_.verdicts(p);
      // Both bounds are checked, so a list of verdicts longer or shorter than the list of cases
      // cannot index past either.
      for (size_t c = 0; c < verdicts.size() && c < cases_.size(); ++c) {
        if (verdicts[c] == Verdict::kPassed) ++cases_[c].passing;
      }
      const Points earned = programs_.points(p);
      earned_[p] = earned;
      const std::optional<Proof>& proof = programs_.proof(p);
      if (proof && proof->verdict == Verdict::kProved) ++proved_;
      const bool compiles = !programs_.compileErrors(p).has_value();
      if (!compiles) ++notCompiling_;
      const std::optional<Verdict> proofVerdict = proof ? std::optional<Verdict>(proof->verdict)
                                                        : std::nullopt;
      // try_emplace inserts the next free index only for a behaviour not met before; otherwise
      // `at` points to the existing group. With behaviours A, B, A the map hands out 0, 1 and 0
      // again, and only the first two programs push a group.
      const auto [at, added] =
          byBehaviour.try_emplace(std::make_tuple(compiles, verdicts, proofVerdict),
                                  groups_.size());
      if (added) {
        // The first program met supplies the points and the number of passes for the whole group.
        // The passes are the same for every member because the verdicts are part of the key.
        groups_.push_back(
            {verdicts,
             proofVerdict,
             compiles,
             earned,
             static_cast<size_t>(std::count(verdicts.begin(), verdicts.end(), Verdict::kPassed)),
             {}});
      }
      groups_[at->second].programs.push_back(p);
      // With no proof asked for, passing every case is enough. Otherwise the proof must have ended
      // in kProved, so an unknown or absent proof keeps a program out of the count shown in the
      // summary.
      const bool passedAll = compiles && groups_[at->second].passed == cases_.size() &&
                             (!checked_.proof || (proof && proof->verdict == Verdict::kProved));
      if (passedAll) ++passedAll_;
    }
    // The best first, and among equals the largest; programs that do not
    // compile last.
    std::stable_sort(groups_.begin(), groups_.end(), [](const Group& a, const Group& b) {
      // Comparing an optional with a verdict is false when the optional is empty, so groups
      // without a proof rank with those not proved.
      const bool aProved = a.proof == Verdict::kProved, bProved = b.proof == Verdict::kProved;
      // Tuples compare field by field in ascending order, so each field where more is better is
      // negated. The counts are unsigned and are cast first, since negating them directly would
      // wrap around. Of two compiling groups with equal points, passes and proof, one of 5
      // programs gives -5 and comes before one of 2, which gives -2. Groups equal in all fields
      // keep the order in which they were first met.
      return std::make_tuple(!a.compiles, -a.earned, -static_cast<long long>(a.passed), !aProved,
                             -static_cast<long long>(a.programs.size())) <
             std::make_tuple(!b.compiles, -b.earned, -static_cast<long long>(b.passed), !bProved,
                             -static_cast<long long>(b.programs.size()));
    });
    // Turns the sorted groups into a lookup from program to group. Every program is in exactly one
    // group, so each entry is set once; the Programs table takes its group numbers and links from
    // here.
    for (size_t g = 0; g < groups_.size(); ++g) {
      for (const size_t p : groups_[g].programs) groupOf_[p] = g;
    }
  }

  /// The folder that holds every program, when they share one; each is
  /// shown by its name from there.
  void findCommonFolder() {
    // A single program leaves `folder_` empty and is shown with its whole path.
    if (programs_.size() < 2) return;
    const std::string& first = programs_.file(0);
    // Starts from the first program's folder, trailing separator included, and only ever shortens
    // it. Keeping the separator makes the prefix test stop at whole folder names: "ab/" is no
    // prefix of "abc/x".
    folder_ = first.substr(0, first.size() - fileNamePart(first).size());
    for (size_t p = 1; p < programs_.size() && !folder_.empty(); ++p) {
      while (!folder_.empty() && !programs_.file(p).starts_with(folder_)) {
        // Drops the last folder by looking for a separator before the trailing one. With "a/x/"
        // the search starts at index 2 and finds the one at index 1, leaving "a/", which then
        // matches "a/y/q". A folder of one character has nothing before its separator and becomes
        // empty; the size test also keeps `size() - 2` from wrapping around.
        const size_t separator = folder_.size() < 2
                                     ? std::string::npos
                                     : folder_.find_last_of("/\\", folder_.size() - 2);
        folder_.resize(separator == std::string::npos ? 0 : separator + 1);
      }
    }
  }

  /// A program's name as the page shows it, with a chance to break the line
  /// after each folder.
  std::string shownName(size_t p) const {
    // The name is escaped before the break marks go in; the other way round the marks themselves
    // would be escaped and shown as text. Cutting by the folder's length is valid because
    // findCommonFolder() ends with a prefix of every file name.
    std::string shown = html(std::string_view(programs_.file(p)).substr(folder_.size()));
    // The next search starts 6 characters on, past the slash and the 5 characters of the inserted
    // mark: in "a/b" the slash is at 1, and after the insertion the search resumes at 7, on the
    // "b".
    for (size_t at = shown.find('/'); at != std::string::npos; at = shown.find('/', at + 6)) {
      shown.insert(at + 1, "<wbr>");
    }
    return shown;
  }

  // Gives no unit, because the callers differ: the Programs table shows the bare numbers, while
  // the group headings and program lines add the word themselves.
  std::string pointsOf(Points earned) const {
    return pointsText(earned) + " of " + pointsText(totalPoints_);
  }

  void writeHead() {
    // The policy forbids every load by default and then allows two things: inline styles, which
    // the style element and the width attributes of the bars need, and the one script whose hash
    // matches. The charset comes first, so that the marks written as UTF-8 bytes are read as such.
    out_ << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "style-src 'unsafe-inline'; script-src '"
         << kPageScriptHash << "'; base-uri 'none'; form-action 'none'\">\n"
         << "<meta name=\"generator\" content=\"dodar --format=html\">\n"
         << "<title>" << html(fileNamePart(checked_.casesFile)) << ": class report</title>\n<style>"
         << kPageStyle << "</style>\n</head>\n<body>\n<header>\n<h1>Class report on <code>"
         << html(checked_.casesFile) << "</code></h1>\n<ul class=\"facts\">\n<li>"
         << plural(programs_.size(), "program", "programs");
    // Shown once here because the names in the tables and groups leave this part out.
    if (!folder_.empty()) out_ << " in <code>" << html(folder_) << "</code>";
    // Points are compared as stored, where 100 stands for one point on the page; hence the
    // singular at 100 and not at 1.
    out_ << "</li>\n<li>" << plural(cases_.size(), "case", "cases") << " worth "
         << pointsText(totalPoints_) << (totalPoints_ == 100 ? " point" : " points") << "</li>\n";
    // `checked_.proof` is the proof that was asked for, the same for all programs, while each
    // program's own result comes from `programs_.proof(p)`. The wording depends on whether there
    // was a model to compare with.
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
    // The note is written without escaping because it contains markup of its own; PageLinks
    // escapes the path it puts into it.
    if (!links_.note().empty()) out_ << "<p class=\"note\">" << links_.note() << "</p>\n";
    out_
        << "<nav aria-label=\"Sections\"><ul><li><a href=\"#cases\">Cases</a></li>"
           "<li><a href=\"#programs\">Programs</a></li>"
           "<li><a href=\"#groups\">Programs by behaviour</a></li></ul></nav>\n</header>\n<main>\n";
  }

  void writeCases() {
    // The number of programs is the whole for each bar, and it includes programs that do not
    // compile.
    const size_t all = programs_.size();
    out_
        << "<section aria-labelledby=\"cases\">\n<h2 id=\"cases\">Cases</h2>\n"
           "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Cases, scrollable\">\n"
           "<table data-sortable>\n<caption>How many programs pass each case (a column's name sorts by it)</caption>\n"
           "<thead><tr><th scope=\"col\"><button type=\"button\">Case</button></th>"
           "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Points</button></th>"
           "<th scope=\"col\" data-type=\"number\"><button type=\"button\">Programs passing</button></th>"
           "</tr></thead>\n<tbody>\n";
    for (const CaseColumn& column : cases_) {
      // The cell carries the stored points in `data-value`, which the page's script reads for
      // sorting, and the formatted points as its text. The sort therefore does not depend on how
      // pointsText() writes a number.
      out_ << "<tr><th scope=\"row\">" << html(column.name)
           << "</th><td class=\"number\" data-value=\"" << column.points << "\">"
           << pointsText(column.points) << "</td>" << passingCell(column.passing, all) << "</tr>\n";
    }
    out_ << "</tbody>\n";
    // The proof row goes into the table's foot because the script reorders only the rows of the
    // body, so it stays at the bottom however the cases are sorted.
    if (checked_.proof) {
      out_ << "<tfoot><tr><th scope=\"row\">Proof on " << proofName(*checked_.proof)
           << "</th><td class=\"number\">none</td>" << passingCell(proved_, all)
           << "</tr></tfoot>\n";
    }
    out_ << "</table>\n</div>\n</section>\n";
  }

  static std::string passingCell(size_t passing, size_t all) {
    // The bar is hidden from screen readers since the text beside it says the same. For 3 of 4 the
    // cell sorts by 3, its bar is 75.0% wide and its text is "3 of 4".
    return "<td data-value=\"" + std::to_string(passing) +
           "\"><span class=\"bar\" aria-hidden=\"true\">"
           "<span style=\"width:" +
           percentOf(passing, all) + "%\"></span></span>" + std::to_string(passing) + " of " +
           std::to_string(all) + "</td>";
  }

  void writePrograms() {
    out_
        << "<section aria-labelledby=\"programs\">\n<h2 id=\"programs\">Programs</h2>\n"
           "<div class=\"scroll\" tabindex=\"0\" role=\"region\" aria-label=\"Programs, scrollable\">\n"
           "<table data-sortable>\n<caption>Points and cases passed of each program (a column's name sorts by it)</caption>\n"
           "<thead><tr><th scope=\"col\"><button type=\"button\">Program</button></th>"
           "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Points</button></th>"
           "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Cases passed</button></th>";
    if (checked_.proof) out_ << "<th scope=\"col\"><button type=\"button\">Proof</button></th>";
    out_
        << "<th scope=\"col\" class=\"number\" data-type=\"number\"><button type=\"button\">Group</button></th>"
           "</tr></thead>\n<tbody>\n";
    // Rows keep the order in which the programs were given. The link target is "p" and the index
    // counted from 0, and writeProgram() must use the same number for its id; the script then
    // opens that entry's details when the link is followed.
    for (size_t p = 0; p < programs_.size(); ++p) {
      const Group& group = groups_[groupOf_[p]];
      out_ << "<tr><th scope=\"row\"><a class=\"name\" href=\"#p" << p << "\">" << shownName(p)
           << "</a></th><td class=\"number\" data-value=\"" << earned_[p] << "\">"
           << pointsOf(earned_[p]) << "</td>";
      if (group.compiles) {
        out_ << "<td class=\"number\" data-value=\"" << group.passed << "\">" << group.passed
             << " of " << cases_.size() << "</td>";
      } else {
        // Sorts as -1, so a program that does not compile stays below one that compiles and passes
        // 0 cases.
        out_ << "<td class=\"number wraps\" data-value=\"-1\">does not compile</td>";
      }
      if (checked_.proof) {
        out_ << "<td>" << (group.proof ? verdictBadge(*group.proof) : std::string("none"))
             << "</td>";
      }
      // Groups count from 0 in the fields and from 1 on the page. The value, the link and the
      // heading ids in writeGroups() all add 1 and must stay in step.
      out_ << "<td class=\"number\" data-value=\"" << groupOf_[p] + 1 << "\"><a href=\"#g"
           << groupOf_[p] + 1 << "\">" << groupOf_[p] + 1 << "</a></td></tr>\n";
    }
    out_ << "</tbody>\n</table>\n</div>\n</section>\n";
  }

  /// What the programs of a group do, in words.
  std::string patternText(const Group& group) const {
    // Returns before any verdict is listed, so a group that does not compile shows this sentence
    // and nothing about cases or proof.
    if (!group.compiles) return "Do not compile, or cannot be read.";
    std::string text = group.passed == cases_.size()
                           ? std::string(cases_.size() == 1 ? "Pass the case." : "Pass every case.")
                           : "Pass " + std::to_string(group.passed) + " of " +
                                 std::to_string(cases_.size()) + " cases.";
    // Walks the enumerators from kWrong to kLimit by their numeric values, so it depends on their
    // order in Verdict: a kind of case failure declared outside that range would be missing from
    // the text. Kinds that no case has are skipped.
    for (Verdict verdict = Verdict::kWrong; verdict <= Verdict::kLimit;
         verdict = static_cast<Verdict>(static_cast<int>(verdict) + 1)) {
      std::vector<size_t> failing;
      for (size_t c = 0; c < group.verdicts.size(); ++c) {
        if (group.verdicts[c] == verdict) failing.push_back(c);
      }
      if (failing.empty()) continue;
      // Built forwards: "literal" + string makes MinGW's gcc 12 warn of an
      // overlap that cannot happen.
      (text += ' ') += verdictBadge(verdict);
      text += ' ';
      // Limits the names for each verdict separately. With 11 wrong cases the text names the first
      // 8 and ends in "and 3 more", and the next verdict starts again with 8 of its own.
      constexpr size_t kNamesShown = 8;
      for (size_t i = 0; i < failing.size() && i < kNamesShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::string("\xE2\x80\x9C") + html(cases_[failing[i]].name) +
                "\xE2\x80\x9D";
      }
      if (failing.size() > kNamesShown)
        text += " and " + std::to_string(failing.size() - kNamesShown) + " more";
      text += ".";
    }
    if (group.proof) text += " Proof: " + verdictBadge(*group.proof) + ".";
    return text;
  }

  void writeGroups() {
    // The condition on the proof matches the grouping key: proof verdicts separate groups only
    // when proofs were run.
    out_
        << "<section aria-labelledby=\"groups\">\n<h2 id=\"groups\">Programs by behaviour</h2>\n"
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
      // Above 100 cases the strip is left out and the pattern text alone describes the group. The
      // strip is hidden from screen readers because it repeats that text as marks.
      if (group.compiles && group.verdicts.size() <= 100) {
        out_ << "<ol class=\"strip\" aria-hidden=\"true\">";
        for (size_t c = 0; c < group.verdicts.size(); ++c) {
          // The case name stands inside a quoted attribute here, so it goes through `attribute`
          // and not `html`. Its index is the verdict's, which needs one verdict for each case at
          // most.
          out_ << "<li class=\"v-" << verdictName(group.verdicts[c]) << "\" title=\""
               << attribute(cases_[c].name) << ": " << verdictName(group.verdicts[c]) << "\">"
               << verdictMark(group.verdicts[c]) << "</li>";
        }
        // The proof adds one square after the cases and is not counted in the limit, so a strip
        // can hold 101.
        if (group.proof) {
          out_ << "<li class=\"v-" << verdictName(*group.proof)
               << "\" title=\"proof: " << verdictName(*group.proof) << "\">"
               << verdictMark(*group.proof) << "</li>";
        }
        out_ << "</ol>\n";
      }
      out_ << "<ul class=\"programs\">\n";
      // The members are passed with their group, whose count of passes holds for each of them and
      // need not be worked out again.
      for (const size_t p : group.programs) writeProgram(p, group);
      out_ << "</ul>\n</article>\n";
    }
    out_ << "</section>\n";
  }

  // Writes one of three forms: the compile report in a fold, a plain line for a program without
  // failures, or a fold that lists the failures. The id goes on the list item in all three, so the
  // link from the Programs table has a target even where there is nothing to open.
  void writeProgram(size_t p, const Group& group) {
    const std::string& file = programs_.file(p);
    const std::string score = "<span class=\"score\">" + pointsOf(earned_[p]) +
                              (totalPoints_ == 100 ? " point" : " points") + "</span>";
    out_ << "<li id=\"p" << p << "\">";
    // Returns early, so a program that does not compile is not read again for links and gets no
    // list of cases.
    if (const std::optional<std::string>& errors = programs_.compileErrors(p)) {
      out_ << "<details><summary><span class=\"name\">" << shownName(p) << "</span> " << score
           << "</summary>\n<pre>" << htmlLines(*errors) << "</pre></details></li>\n";
      return;
    }
    const std::optional<Proof>& proof = programs_.proof(p);
    // Any verdict but kProved counts as a failure, also one that leaves the question open.
    const bool proofFailed = proof && proof->verdict != Verdict::kProved;
    // With 10 cases, 7 passed and a proof that failed this is 10 - 7 + 1 = 4. The subtraction is
    // unsigned and relies on a group never passing more cases than there are.
    const size_t failures = cases_.size() - group.passed + (proofFailed ? 1 : 0);
    if (failures == 0) {
      out_ << "<span class=\"name\">" << shownName(p) << "</span> " << score << "</li>\n";
      return;
    }
    out_ << "<details><summary><span class=\"name\">" << shownName(p) << "</span> " << score << ", "
         << plural(failures, "failure", "failures") << "</summary>\n<ul class=\"failures\">\n";
    // Made once for each program because it reads the file again; the links below add only their
    // world to it. It comes after the early returns, so programs with nothing to link are not
    // read.
    const PageLinks::ProgramLink link = links_.forProgram(file);
    // A new reader starts at the first case again, to run beside the results in the callback.
    CasesReader reader = checked_.cases.read();
    size_t shown = 0;
    programs_.forEachCase(p, [&](const CaseResult& one) {
      // The reader moves on for every result, before the test that may return. Were it moved only
      // for failures, a program that passes case 1 and fails case 2 would show case 1's name and
      // world for the failure. This pairing needs forEachCase() to give the results in the order
      // of the cases.
      const std::optional<TestCase> testCase = reader.next();
      // Once the limit is reached the remaining results are still visited but write nothing;
      // `shown` then stays at the limit.
      if (one.verdict == Verdict::kPassed || !testCase || shown == kFailuresShown) return;
      ++shown;
      out_ << "<li>" << verdictBadge(one.verdict) << " <span class=\"case\">"
           << html(testCase->name) << "</span>: <span class=\"detail\">" << html(one.detail)
           << "</span>"
           << links_.toWorld(link, file, testCase->world,
                             "case \xE2\x80\x9C" + html(testCase->name) + "\xE2\x80\x9D")
           << "</li>\n";
    });
    // Counts the cases alone, without the proof, which has its own entry below. With 25 failing
    // cases and the limit of 20 the line says "and 5 more failures".
    const size_t caseFailures = cases_.size() - group.passed;
    if (caseFailures > shown) {
      out_ << "<li>and " << plural(caseFailures - shown, "more failure", "more failures")
           << ": the text report lists them all</li>\n";
    }
    // Written after the limit on cases has been applied, so a failed proof is listed however many
    // cases failed. It reads `checked_.proof` without a test, which requires that programs have
    // proof results only when a proof was asked for.
    if (proofFailed) {
      out_ << "<li>" << verdictBadge(proof->verdict) << " <span class=\"case\">proof on "
           << proofName(*checked_.proof) << "</span>: <span class=\"detail\">" << html(proof->what);
      // An empty world means there is none to show, so the end states are left out here and the
      // link is left out below. The model's end is shown only when there is one.
      if (!proof->world.empty()) {
        out_ << ": <code>" << worldText(proof->world) << "</code>";
        if (proof->modelEnd)
          out_ << "; the model ends with <code>" << html(*proof->modelEnd) << "</code>,";
        out_ << " the program with <code>" << html(proof->programEnd) << "</code>";
      }
      out_ << "</span>";
      if (!proof->world.empty())
        out_ << links_.toWorld(link, file, proof->world, "the proof's world");
      out_ << "</li>\n";
    }
    out_ << "</ul></details></li>\n";
  }

  const CheckedCases& checked_;
  const ProgramResults& programs_;
  std::ostream& out_;
  // Also keeps references, to the options and the platform passed to the constructor, so those
  // must live as long as the writer.
  PageLinks links_;
  // Either empty or ending in a separator, and a prefix of every program's file name.
  std::string folder_;
  std::vector<CaseColumn> cases_;
  // Kept in the stored unit, like `earned_`; pointsText() converts only when the page is written.
  Points totalPoints_ = 0;
  std::vector<Group> groups_;
  // Indexed by program; the values are positions in `groups_` after sorting.
  std::vector<size_t> groupOf_;
  std::vector<Points> earned_;
  // The three counters are raised only in gather(), once at most for each program.
  size_t passedAll_ = 0;
  size_t notCompiling_ = 0;
  size_t proved_ = 0;
};

}  // namespace

void writeHtmlReport(const CheckedCases& checked, const ProgramResults& programs,
                     const ClassReportOptions& options, Platform& platform, std::ostream& out) {
  // The writer is a temporary that lives to the end of this statement, so the references it holds
  // stay valid throughout and it is used for one page only.
  PageWriter(checked, programs, options, platform, out).write();
}

}  // namespace dodar
