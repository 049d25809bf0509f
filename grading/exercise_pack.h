// An exercise pack: the exercises of a course in one plain text file that a
// teacher writes by hand, a field a line, in the manner of a cases file:
//
//   dodar-pack 1
//   title: A first hour with the robot
//
//   exercise: one-step               a short name: letters, digits, - and _
//   title: One step to the right
//   task: The robot stands on cell 0. Make it take one step to the right
//   task: with `call move_right;`.   the task's lines; "task:" alone starts
//   task:                            a new paragraph
//   starter:                         the program the student starts from,
//   | state main {                   its lines after "|" (and one blank)
//   | }
//   try: 3 0 0 0                     a world shown to the student to try
//   hint: A program starts in the state `main`.   revealed one by one
//   case: one cell                   the cases that decide, in the cases
//   world: 3 0 0 0                   file's own fields (see cases_file.h),
//   robot: 1                         "visibility: hidden" for those whose
//   visibility: hidden               world the student is not shown
//
// An exercise runs from its "exercise:" line to the next. Before its first
// case it may ask for a proof ("prove: N", and "model: FILE", its path from
// the pack's folder), as a cases file may. Blank lines and lines starting
// with "#" are left alone, except inside a starter, whose lines all start
// with "|".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dodar {

struct Exercise {
  std::string name;
  /// The line of its "exercise:".
  int line = 0;
  std::string title;
  /// The task's lines, joined by line feeds; an empty line between
  /// paragraphs.
  std::string task;
  /// The starter program, each of its lines ended by a line feed.
  std::string starter;
  /// The worlds shown to try, each as a cases file's "world:" gives it:
  /// the size, then the cells.
  std::vector<std::string> tries;
  std::vector<std::string> hints;
  /// The pack's text with every line that is not one of this exercise's
  /// cases (or its proof's) blanked, and a cases file's version line in
  /// place of the pack's, so that a cases file's reader reads the
  /// exercise's cases with the pack's line numbers.
  std::string casesText;
};

struct ExercisePack {
  std::string title;
  std::vector<Exercise> exercises;

  /// The exercise named `name`, or null.
  const Exercise* find(std::string_view name) const;

  /// The exercises' names, as a list in words: "a, b and c".
  std::string names() const;
};

/// What is wrong with a pack, and on which line.
struct PackError {
  int line = 0;
  std::string message;
};

/// The most exercises a pack may hold.
constexpr size_t kMostExercises = 1000;

/// Whether `text` is a pack: its first line other than blanks and comments
/// is "dodar-pack 1".
bool isExercisePack(std::string_view text);

/// The pack of `text`, or its first mistake. The exercises' cases are not
/// checked here: a cases file's reader checks each exercise's casesText.
std::variant<ExercisePack, PackError> readExercisePack(std::string_view text);

}  // namespace dodar
