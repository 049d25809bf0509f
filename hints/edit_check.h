// The check of an edit that a hint offers: the source with the edit made,
// parsed and checked again, must no longer have the report and must have
// no new report at or before its place. Checks cost a check of the source
// each, so a budget bounds them (see `kCheckedEdits`).
#pragma once

#include "hints/hints.h"

namespace dodar::hinting {

/// Whether an edit puts its report right, fails to, or was left untried.
enum class EditCheck { kMends, kFails, kNotTried };

/// Whether the edit of `hint` mends its diagnostic: the edited source, parsed
/// and checked again, no longer has the report and has no report at or
/// before its place that the source did not have. Only the first
/// `kCheckedEdits` edits of a check are tried, and only while the texts
/// checked again (the source itself among them, for its reports) come to no
/// more than `kCheckedEditBytes`: past that an edit is not offered.
EditCheck editMends(const HintContext& context, const Hint& hint);

}  // namespace dodar::hinting
