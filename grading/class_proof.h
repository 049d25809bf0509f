// The proofs of the programs handed in, each on every world of 1 to N
// cells (see proof.h), and the lines that tell what each found.
#pragma once

#include <ostream>
#include <vector>

#include "backend/robot_code.h"
#include "grading/case_check.h"
#include "grading/proof.h"
#include "platform/platform.h"

namespace dodar {

/// Proves each of `programs` equal to `model` on every world of
/// `settings`, or, without a model, free of run-time errors there, and
/// writes on `out` what each proof found (or the reports of a program that
/// did not compile); on a terminal, `diagnostics` shows meanwhile how far
/// the proofs have come. Returns 0 when every program is proved, 1
/// otherwise.
int proveClass(const std::vector<CompiledProgram>& programs, const RobotCode* model,
               const ProofSettings& settings, Platform& platform, std::ostream& out,
               std::ostream& diagnostics);

}  // namespace dodar
