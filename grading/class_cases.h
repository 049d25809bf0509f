// The cases a class is checked on: those of a cases file, or of one
// exercise of an exercise pack; and the model that a cases file names.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "grading/cases_file.h"
#include "platform/platform.h"

namespace dodar {

/// The cases of the file `casesFile`, or of its exercise `exercise` (of its
/// one exercise, when none is named) when the file is an exercise pack;
/// nothing after reporting on `diagnostics` why there are none: the file
/// cannot be read, holds a mistake, or names no such exercise.
std::optional<CasesFile> readClassCases(const std::string& casesFile,
                                        const std::optional<std::string>& exercise,
                                        Platform& platform, std::ostream& diagnostics);

/// The path of the model that the cases file `casesFile` names as `model`
/// on its "model:" line: from the cases file's folder, unless absolute.
std::string modelPathOf(std::string_view casesFile, const std::string& model);

}  // namespace dodar
