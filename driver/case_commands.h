// The actions on cases files: check programs on them, print one case's
// world, and make cases from a model solution's runs.
#pragma once

#include <ostream>
#include <string>

#include "driver/command_line.h"
#include "grading/case_check.h"
#include "platform/platform.h"

namespace dodar {

/// The program `file` read, checked and translated as `checkedRobotCode`
/// does, with its reports kept. A file that is a symbolic link is not read
/// unless `followLinks`: a link handed in as a program would show the first
/// word of whatever file it points to in the reports.
CompiledProgram compileHandedIn(const std::string& file, Platform& platform, bool followLinks);

/// Checks every program of the invocation on the cases of its cases file
/// and writes the report on `out`. Returns 0 when every case of every
/// program passed, 1 otherwise, and 2, having checked nothing, for a cases
/// file that cannot be read or holds a mistake (reported on `diagnostics`).
int testPrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                 std::ostream& diagnostics);

/// Writes the world of the invocation's case as the simulator reads it
/// (one run), for a traced run of that case. Statuses as `testPrograms`, 1
/// for a case that the file does not hold.
int printCaseWorld(const Invocation& invocation, Platform& platform, std::ostream& out,
                   std::ostream& diagnostics);

/// Runs the model solution of the invocation on each world of standard
/// input (the simulator's input) and writes a cases file that expects what
/// each run ended with. Returns 0, or 1 after reporting a program that does
/// not check, an input error in the simulator's words, or a world whose run
/// met the call limit (its case is left out).
int makeCases(const Invocation& invocation, Platform& platform, std::ostream& out,
              std::ostream& diagnostics);

}  // namespace dodar
