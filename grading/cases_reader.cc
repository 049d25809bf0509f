// The reading of cases files: a line at a time, each field checked as it
// comes and each case once it is complete, so that a mistake is reported on
// the line that holds it.
#include "grading/cases_file.h"
#include "grading/field_text.h"

namespace dodar {

namespace {

/// The words of a text one at a time: a world's line of millions of cells
/// is read without a list of its words beside it.
class Words {
 public:
  explicit Words(std::string_view text) : rest_(text) {}

  /// The next word, or nothing at the end.
  std::optional<std::string_view> next() {
    // Skips blanks, then takes the run of non-blanks. At the end of the text the run is empty,
    // which is the sign to return nothing, and further calls give nothing again.
    size_t at = 0;
    while (at < rest_.size() && isFieldBlank(rest_[at])) ++at;
    const size_t start = at;
    while (at < rest_.size() && !isFieldBlank(rest_[at])) ++at;
    const std::string_view word = rest_.substr(start, at - start);
    rest_.remove_prefix(at);
    if (word.empty()) return std::nullopt;
    return word;
  }

  /// How many words are left.
  size_t count() const {
    // Counting on a copy leaves this reader where it stands, so a caller can count the words first
    // and then read the same ones. The copy is a view, not the text.
    Words copy = *this;
    size_t found = 0;
    while (copy.next()) ++found;
    return found;
  }

 private:
  std::string_view rest_;
};

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> found;
  Words each(text);
  while (const std::optional<std::string_view> word = each.next()) found.push_back(*word);
  return found;
}

/// A cell, a robot's place or a gripper: a number, "-" for empty.
std::optional<int> parseCell(std::string_view word) {
  // "-" and "0" give the same value, so an empty cell or gripper may be written either way.
  if (word == "-") return 0;
  return parseInt(word);
}

/// The bit of a case's field in the set of those it has given.
unsigned fieldBit(std::string_view field) {
  // The place in this list gives the bit: "world" is 1, "final" is 2, "right" is 16. A field
  // missing from the list gives 0, which readLine could not notice when it came twice.
  constexpr std::string_view kFields[] = {"world", "final", "robot",  "left",
                                          "right", "error", "points", "visibility"};
  for (unsigned i = 0; i < std::size(kFields); ++i) {
    if (kFields[i] == field) return 1u << i;
  }
  return 0;
}

}  // namespace

// A UTF-8 byte order mark is skipped, as it would otherwise become part of the first line and hide
// its "#" or field name.
CasesReader::CasesReader(std::string_view text, bool checkNames)
    : text_(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text), checkNames_(checkNames) {}

std::optional<TestCase> CasesReader::next() {
  // A case is complete when the next "case:" line or the end of the text comes, so one call reads
  // through the following "case:" line. By then the finished case waits in ready_ while case_
  // already holds the new one.
  while (!ready_ && !failure_ && !ended_) {
    if (at_ < text_.size()) {
      size_t end = text_.find('\n', at_);
      if (end == std::string_view::npos) end = text_.size();
      line_ = ++lines_;
      readLine(trimmed(text_.substr(at_, end - at_)));
      // Without a final line end this lands one past the text's size, which the test above still
      // takes as the end.
      at_ = end + 1;
      continue;
    }
    // Set before the last case is finished, so the call after the one that hands it out returns
    // nothing instead of finishing again.
    ended_ = true;
    line_ = lines_;
    finishCase();
    // "prove:" may follow "model:", so a model without a proof is certain only at the end, after
    // earlier cases may have been handed out.
    if (!failure_ && model_ && !proof_) {
      failAt(modelLine_,
             "\"model:\" names the model of a proof: add \"prove: N\" before the first case");
    }
    if (!failure_ && handedOut_ == 0) {
      failAt(1, "the file holds no case: each starts with \"case: NAME\"");
    }
  }
  // Tested before ready_: when a "case:" line completes one case but is itself wrong, the
  // completed case is withheld and the mistake wins.
  if (failure_) return std::nullopt;
  std::optional<TestCase> found = std::move(ready_);
  // Moving from an optional leaves it engaged, so without the reset the next call would skip the
  // loop and hand out an emptied case.
  ready_.reset();
  return found;
}

void CasesReader::fail(std::string message) { failAt(line_, std::move(message)); }

void CasesReader::failAt(int line, std::string message) {
  // The first mistake is kept and later ones are dropped, so a mistake already found is not
  // replaced by one that follows from it.
  if (!failure_) failure_ = CasesFileError{line, std::move(message)};
}

void CasesReader::readLine(std::string_view line) {
  if (line.empty() || line.front() == '#') return;
  const bool first = !begun_;
  // Set on the first line that is neither blank nor a comment, whatever it says. A version line
  // further down is therefore read as a field and refused.
  begun_ = true;
  if (first && readVersionLine(line)) return;
  // The first colon ends the key, so a value may hold colons itself: "case: a: b" names the case
  // "a: b".
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    fail("expected a field such as \"world: 3 0 5 0\", found " + quoted(line));
    return;
  }
  const std::vector<std::string_view> key = words(line.substr(0, colon));
  const std::string_view value = trimmed(line.substr(colon + 1));
  // A line that starts with a colon has no key words; the empty field then ends up among the
  // unknown ones.
  const std::string_view field = key.empty() ? std::string_view() : key.front();
  if (field == "case" && key.size() == 1) {
    startCase(value);
    return;
  }
  if ((field == "prove" || field == "model") && key.size() == 1) {
    readProofField(field, value);
    return;
  }
  const bool graded = key.size() == 1 &&
                      (field == "points" || field == "visibility" || field == "title");
  if (graded && version_ < 2) {
    return fail(std::string(1, '"').append(field).append(
        ":\" is a field of version 2: begin the file with the line \"dodar-cases 2\""));
  }
  if (graded && field == "title") {
    if (open_ || handedOut_ > 0) return fail("\"title:\" belongs before the first \"case:\"");
    if (title_) return fail("a second \"title:\"");
    if (value.empty()) return fail("\"title:\" without a title");
    for (const char c : value) {
      // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would count as
      // control characters without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) return fail("the title holds a control character");
    }
    title_ = std::string(value);
    return;
  }
  const bool known = key.size() == 1
                         ? field == "world" || field == "final" || field == "robot" ||
                               field == "left" || field == "right" || field == "error" || graded
                         : key.size() == 3 && field == "final" && key[1] == "from";
  if (!known) {
    fail("unknown field " + quoted(line.substr(0, colon)) +
         "; the fields are case, world, final, final from N, robot, left, right and error, "
         "and before the first case prove and model");
    return;
  }
  if (!open_) {
    fail(std::string(1, '"').append(field).append(":\" before the first \"case:\""));
    return;
  }
  // "final:" and "final from N:" share one bit, as the field is the first word of both, so a case
  // cannot give the two together.
  const unsigned bit = fieldBit(field);
  if ((seen_ & bit) != 0) {
    fail("a second \"" + std::string(field) + ":\" in case " + quoted(case_.name));
    return;
  }
  seen_ |= bit;
  if (field == "world") {
    readWorld(value);
  } else if (field == "points") {
    readPoints(value);
  } else if (field == "visibility") {
    constexpr Visibility kAll[] = {Visibility::kVisible, Visibility::kHidden,
                                   Visibility::kAfterDueDate, Visibility::kAfterPublished};
    bool found = false;
    for (const Visibility visibility : kAll) {
      if (visibilityName(visibility) == value) {
        case_.visibility = visibility;
        found = true;
      }
    }
    if (!found) {
      fail("unknown visibility " + quoted(value) +
           "; it is visible, hidden, after_due_date or after_published");
    }
  } else if (field == "final") {
    if (key.size() == 3) {
      const std::optional<int> from = parseInt(key[2]);
      if (!from) return malformed(key[2]);
      case_.finalFrom = *from;
    }
    Words cells(value);
    // The cells are counted in a pass of their own so that a long strip is stored without
    // regrowing. A "final:" without cells is accepted and asks for an empty strip.
    case_.final.reserve(cells.count());
    while (const std::optional<std::string_view> word = cells.next()) {
      const std::optional<int> cell = parseCell(*word);
      if (!cell) return malformed(*word);
      case_.final.push_back(*cell);
    }
  } else if (field == "error") {
    for (const ErrorKind& kind : errorKinds()) {
      if (kind.name == value) case_.error = std::string(value);
    }
    if (!case_.error) {
      std::string names;
      for (const ErrorKind& kind : errorKinds())
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
      fail("unknown error kind " + quoted(value) + "; the kinds are " + names);
    }
  } else {
    const std::vector<std::string_view> given = words(value);
    if (given.size() != 1) {
      fail("\"" + std::string(field) + ":\" takes one value, found " + quoted(value));
      return;
    }
    // The robot must stand on some cell, so "-" is malformed for it, while for a gripper it means
    // empty.
    const std::optional<int> number = field == "robot" ? parseInt(given[0]) : parseCell(given[0]);
    if (!number) return malformed(given[0]);
    (field == "robot" ? case_.robot : field == "left" ? case_.left : case_.right) = number;
  }
}

void CasesReader::readProofField(std::string_view field, std::string_view value) {
  const std::string name = std::string(1, '"').append(field).append(":\"");
  if (open_ || handedOut_ > 0) return fail(name + " belongs before the first \"case:\"");
  if (field == "model") {
    if (model_) return fail("a second \"model:\"");
    if (value.empty()) return fail("\"model:\" without the model's file name");
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte == 127) return fail("the model's file name holds a control character");
    }
    model_ = std::string(value);
    modelLine_ = line_;
    // The two fields may come in either order: a model that follows "prove:" is added to the
    // request here, and one that precedes it is picked up from model_ when the request is made.
    if (proof_) {
      proof_->model = model_;
      proof_->modelLine = modelLine_;
    }
    return;
  }
  if (proof_) return fail("a second \"prove:\"");
  const std::optional<int> cells = parseInt(value);
  if (!cells || *cells < 1 || *cells > kMostProofCells) {
    return fail("\"prove:\" takes a number of cells from 1 to " + std::to_string(kMostProofCells) +
                ", found " + quoted(value));
  }
  proof_ = ProofRequest{*cells, model_, modelLine_};
}

// True means that the line has been dealt with, even when its version was refused; false leaves it
// to be read as an ordinary field.
bool CasesReader::readVersionLine(std::string_view line) {
  const std::vector<std::string_view> given = words(line);
  if (given.empty() || given[0] != "dodar-cases") return false;
  if (given.size() == 2 && (given[1] == "1" || given[1] == "2")) {
    version_ = given[1] == "2" ? 2 : 1;
  } else {
    fail("this dodar reads cases files of versions 1 and 2, and the file says " + quoted(line));
  }
  return true;
}

void CasesReader::readPoints(std::string_view value) {
  // A whole number, or one with one or two decimals: hundredths exactly.
  Points hundredths = 0;
  size_t at = 0;
  size_t digits = 0;
  // Twelve digits at most keep the value times 100 well within 64 bits. A thirteenth stays unread,
  // and the check that the whole text was used refuses it.
  while (at < value.size() && value[at] >= '0' && value[at] <= '9' && digits < 12) {
    hundredths = hundredths * 10 + (value[at++] - '0');
    ++digits;
  }
  hundredths *= 100;
  if (digits > 0 && at < value.size() && value[at] == '.') {
    ++at;
    Points scale = 10;
    size_t decimals = 0;
    // For "1.25" the whole part gives 100, then 2 * 10 and 5 * 1 make 125. A third decimal is read
    // just to be counted and refused below.
    while (at < value.size() && value[at] >= '0' && value[at] <= '9' && decimals < 3) {
      hundredths += (value[at++] - '0') * scale;
      scale /= 10;
      ++decimals;
    }
    // Zero digits serves as the mark of a malformed number, so "2." and "1.255" are refused along
    // with ".5".
    if (decimals == 0 || decimals > 2) digits = 0;
  }
  if (digits == 0 || at != value.size() || hundredths > kMostCasePoints) {
    return fail("\"points:\" takes a number from 0 to " + pointsText(kMostCasePoints) +
                " with at most two decimals, found " + quoted(value));
  }
  case_.points = hundredths;
}

void CasesReader::malformed(std::string_view word) {
  fail("malformed number " + quoted(word) +
       ": a number is an optional sign and decimal digits, within the range of int");
}

void CasesReader::readWorld(std::string_view value) {
  Words given(value);
  const std::optional<std::string_view> first = given.next();
  if (!first) return fail("\"world:\" without its size and cells");
  const std::optional<int> size = parseInt(*first);
  if (!size) return malformed(*first);
  if (*size < 1) return fail("a world has at least one cell, found size " + std::to_string(*size));
  if (*size > kLargestWorld) {
    return fail("the world is too large (" + std::to_string(*size) + " cells; at most " +
                std::to_string(kLargestWorld) + ")");
  }
  // The size word has been taken already, so this counts the cells alone. Comparing before
  // reserving ties the memory to what the text really lists, not to the size it claims.
  const size_t listed = given.count();
  if (listed != static_cast<size_t>(*size)) {
    return fail("the world has size " + std::to_string(*size) + " but lists " +
                std::to_string(listed) + (listed == 1 ? " cell" : " cells"));
  }
  case_.world.reserve(listed);
  while (const std::optional<std::string_view> word = given.next()) {
    const std::optional<int> cell = parseInt(*word);
    if (!cell) return malformed(*word);
    case_.world.push_back(*cell);
  }
  hasWorld_ = true;
}

void CasesReader::startCase(std::string_view name) {
  // The previous case must be finished first, since its check needs case_, seen_ and hasWorld_,
  // which are reset below. Its mistakes thus come before those of the new name.
  finishCase();
  if (failure_) return;
  if (name.empty()) return fail("\"case:\" without a name");
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return fail("a case name holds a control character");
  }
  if (checkNames_) {
    // When the name is known, emplace changes nothing and gives the entry already there, whose
    // line the message reports.
    const auto [first, added] = names_.emplace(name, line_);
    if (!added) {
      return fail("a second case named " + quoted(name) + " (the first is on line " +
                  std::to_string(first->second) + ")");
    }
  }
  case_ = TestCase{};
  case_.name = std::string(name);
  case_.line = line_;
  seen_ = 0;
  hasWorld_ = false;
  open_ = true;
}

void CasesReader::finishCase() {
  // Nothing is open at the first "case:" line, or at the end of a text without cases, and then
  // there is nothing to check.
  if (!open_ || failure_) return;
  open_ = false;
  const std::string name = quoted(case_.name);
  // Asks whether the field was given, not whether case_.final holds cells, because an empty list
  // is a valid final strip.
  const bool final = (seen_ & fieldBit("final")) != 0;
  const bool more = (seen_ & (fieldBit("robot") | fieldBit("left") | fieldBit("right"))) != 0;
  if (!hasWorld_) return failAt(case_.line, "case " + name + " has no \"world:\"");
  if (case_.error && (final || more)) {
    return failAt(case_.line, "case " + name + " expects an error and a final world at once");
  }
  if (!case_.error && !final) {
    return failAt(case_.line,
                  "case " + name +
                      " says nothing of how the run must end: give \"final:\" or \"error:\"");
  }
  // The move leaves case_ unusable until startCase assigns a fresh one; open_ is false meanwhile,
  // so no field is stored in it.
  ready_ = std::move(case_);
  ++handedOut_;
}

}  // namespace dodar
