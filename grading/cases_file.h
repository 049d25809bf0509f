// The cases file: the worlds a program is checked on, and how each run must
// end. Plain text, a field a line, written by hand or by --make-cases:
//
//   # Every rock moves one cell to the right.
//   case: two rocks
//   world: 4 3 0 5 0        the world as the simulator reads it
//   final: - 3 - 5          the strip from cell 0; "-" (or 0) is empty
//   robot: 3                optional: where the robot must stand
//   left: -                 optional: what each gripper must hold
//   right: -
//
//   case: off the edge
//   world: 1 7
//   error: signal-range     a run-time error of this kind
//
// A file whose first line (comments aside) is "dodar-cases 2" may also
// give a case "points: P" (what it is worth, 1 unless given; up to two
// decimals) and "visibility: visible | hidden | after_due_date |
// after_published" (who may see it, for autograders), and the file a
// "title:" before its first case. A file without that line is read as
// before they existed.
//
// Before the first case, "prove: N" asks for a proof of each program on
// every world of 1 to N cells as well, and "model: FILE" names the model
// solution it must then equal (its path from the cases file's folder).
//
// "final from -2: 7 - 3" lists the strip from cell -2 instead. Every cell
// that "final" does not list must be empty, so a shift by one cell is told
// from no shift at all. Blank lines and lines starting with "#" are left
// alone; a case runs from its "case:" line to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace dodar {

/// A run-time error a case may expect: its name in the cases file and the
/// simulator's text for it.
struct ErrorKind {
  std::string_view name;
  std::string_view text;
};

/// Every kind of run-time error, in the order the documentation lists them.
const std::vector<ErrorKind>& errorKinds();

/// The kind whose simulator text is `text`; nothing for any other text (the
/// call limit's, for one).
const ErrorKind* errorKindOfText(std::string_view text);

/// Who may see a case's world and result, as autograders say it.
enum class Visibility : uint8_t { kVisible, kHidden, kAfterDueDate, kAfterPublished };

/// "visible", "hidden", "after_due_date" or "after_published".
std::string_view visibilityName(Visibility visibility);

/// Points are counted in hundredths, so that sums are exact.
using Points = int64_t;

/// Points as a number is written: "2", "0.5", "1.25".
std::string pointsText(Points hundredths);

struct TestCase {
  std::string name;
  /// The line of its "case:".
  int line = 0;
  /// The cells of its world, cell 0 first.
  std::vector<int> world;
  /// The error kind's name, when the run must stop with that error.
  std::optional<std::string> error;
  /// Otherwise the strip the run must end with: `final` from cell
  /// `finalFrom` on, every other cell empty.
  int finalFrom = 0;
  std::vector<int> final;
  std::optional<int> robot;
  std::optional<int> left;
  std::optional<int> right;
  /// What the case is worth, and who may see it.
  Points points = 100;
  Visibility visibility = Visibility::kVisible;
};

/// What is wrong with a cases file, and on which line.
struct CasesFileError {
  int line = 0;
  std::string message;
};

/// The most cells a proof may take: 7,685,704 classes of worlds, some
/// minutes of runs.
constexpr int kMostProofCells = 8;

/// What a cases file asks of a proof on every small world.
struct ProofRequest {
  /// Every world of 1 to `cells` cells.
  int cells = 0;
  /// The model's path as the file gives it, and the line that gives it.
  std::optional<std::string> model;
  int modelLine = 0;
};

/// The most points a case may be worth.
constexpr Points kMostCasePoints = 10'000 * 100;

/// The cases of a cases file's text one at a time, each checked whole when
/// it is handed out: a file of a million cases is never all in memory at
/// once. The text must outlive the reader.
class CasesReader {
 public:
  /// Without `checkNames`, a second case of a name is not noticed: for a
  /// text that has been checked whole before.
  explicit CasesReader(std::string_view text, bool checkNames = true);

  /// The next case; nothing at the end of the text, or at its first
  /// mistake, which `failure` then holds.
  std::optional<TestCase> next();

  const std::optional<CasesFileError>& failure() const { return failure_; }

  /// The proof the lines before the first case ask for, if any.
  const std::optional<ProofRequest>& proof() const { return proof_; }

  /// 2 for a file that starts with "dodar-cases 2", 1 for one without a
  /// version line; its title, if it gives one.
  int version() const { return version_; }
  const std::optional<std::string>& title() const { return title_; }

 private:
  bool readVersionLine(std::string_view line);
  void readPoints(std::string_view value);
  void readProofField(std::string_view field, std::string_view value);
  void fail(std::string message);
  void failAt(int line, std::string message);
  void readLine(std::string_view line);
  void malformed(std::string_view word);
  void readWorld(std::string_view value);
  void startCase(std::string_view name);
  /// Checks the case read so far as a whole, reporting on its "case:" line.
  void finishCase();

  std::string_view text_;
  bool checkNames_;
  /// Where the next line starts, and the number of the lines read.
  size_t at_ = 0;
  int lines_ = 0;
  bool ended_ = false;
  size_t handedOut_ = 0;
  /// The first line of each name; the names are parts of the text.
  std::unordered_map<std::string_view, int> names_;
  TestCase case_;
  std::optional<TestCase> ready_;
  /// The fields the case has given so far, a bit each.
  unsigned seen_ = 0;
  bool hasWorld_ = false;
  bool open_ = false;
  int line_ = 0;
  std::optional<CasesFileError> failure_;
  std::optional<ProofRequest> proof_;
  int version_ = 1;
  /// Whether a line other than a comment has been read.
  bool begun_ = false;
  std::optional<std::string> title_;
  /// The line of "model:", until "prove:" comes.
  std::optional<std::string> model_;
  int modelLine_ = 0;
};

/// The cases of a cases file's text, or its first mistake.
std::variant<std::vector<TestCase>, CasesFileError> parseCases(std::string_view text);

/// A cases file whose text has been checked whole, kept to be read again
/// case by case as often as a check and its report need.
class CasesFile {
 public:
  /// The cases of `text`, or its first mistake.
  static std::variant<CasesFile, CasesFileError> check(std::string text);

  /// How many cases it holds.
  size_t size() const { return size_; }

  /// Its cases from the first.
  CasesReader read() const { return CasesReader(*text_, false); }

  /// Whether a case is named `number` written in decimal.
  bool namesNumber(size_t number) const;

  /// The proof it asks for, if any.
  const std::optional<ProofRequest>& proof() const { return proof_; }

  /// Its version (1 or 2) and title.
  int version() const { return version_; }
  const std::optional<std::string>& title() const { return title_; }

  /// What all its cases are worth.
  Points maxPoints() const { return maxPoints_; }

 private:
  CasesFile() = default;

  std::shared_ptr<const std::string> text_;
  size_t size_ = 0;
  /// The names that are numbers, in order.
  std::vector<uint32_t> numberNames_;
  std::optional<ProofRequest> proof_;
  int version_ = 1;
  std::optional<std::string> title_;
  Points maxPoints_ = 0;
};

/// The largest world a case may have: the simulator's own limit.
constexpr int kLargestWorld = (2147483647 - 1000) / 3;

/// The "final:" (or "final from N:") line of a case, without its line end.
std::string finalText(const TestCase& testCase);

/// The text of a case in the form parseCases reads. With `onlyFinal`, the
/// robot and the grippers are written as comments, to be kept if wanted.
std::string caseText(const TestCase& testCase, bool onlyFinal);

/// A number as the simulator reads it (an optional sign and decimal digits),
/// or nothing for any other text or a number outside the range of int.
std::optional<int> parseInt(std::string_view text);

}  // namespace dodar
