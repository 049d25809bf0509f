// The report as the autograders that schools use read it: a results.json
// for Gradescope, and one for PrairieLearn's external grader. Each grades
// one program, the student's submission.
#pragma once

#include <ostream>

#include "grading/case_report.h"

namespace dodar {

/// Gradescope's results.json: the score, and a test per case (and for the
/// proof), each with its score, maximum, visibility and what the student
/// is told of it.
void writeGradescope(const CheckedCases& checked, const ProgramResults& programs,
                     std::ostream& out);

/// PrairieLearn's results.json: the score from 0 to 1, a test per case
/// with its points, and "gradable": false for a program that does not
/// compile, which costs the student no attempt.
void writePrairieLearn(const CheckedCases& checked, const ProgramResults& programs,
                       std::ostream& out);

}  // namespace dodar
