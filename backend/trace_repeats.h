// Where a run that the endless-loop watch stopped began to repeat itself,
// found again in its trace, for the page to show both steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backend/trace_reader.h"

namespace dodar {

/// The earlier step (counted from 1 in `run`) at which everything was as
/// at the step the run stopped at; 0 when there is none. The endless-loop
/// watch compares each call with one kept at call 1, 2, 4, 8, ...: the
/// earlier step is the last such number below the stopped one whose
/// configuration (the robot, the grippers, the remembered value, the strip,
/// the call about to run and the waiting states) is the same. `worldSize`
/// is the size of the reader's strip for `run`, its room included.
int32_t repeatedStep(const Trace& trace, const TraceRun& run, size_t worldSize);

}  // namespace dodar
