// dodar --prove: each program proved on every world of 1 to N cells (see
// proof.h), and what the proof found shown.
#pragma once

#include <ostream>

#include "driver/command_line.h"
#include "grading/proof.h"
#include "platform/platform.h"

namespace dodar {

/// Proves each program of the invocation equal to its model on every world
/// of 1 to N cells, or, without a model, free of run-time errors there;
/// otherwise shows the first world of the order above where it is not.
/// Returns 0 when every program is proved, 1 when any is not (or does not
/// compile, or a run met the call limit), and 2, having proved nothing,
/// for a model that cannot be read or does not compile or an N out of range.
int provePrograms(const Invocation& invocation, Platform& platform, std::ostream& out,
                  std::ostream& diagnostics);

}  // namespace dodar
