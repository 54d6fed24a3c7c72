// The current spline: the one process-wide record that the formula function "splain"
// evaluates. The calculator builds a new record and swaps it in only when the build
// succeeded; it swaps only while no task runs, so a task reads one record throughout.
#pragma once

#include <memory>

#include "numeric/spline.h"

namespace kvtf {

// The current spline, or null when none has been built.
const TSplain* current_spline();
// Makes `next` (may be null) the current spline and hands back the one it replaces.
std::unique_ptr<TSplain> exchange_current_spline(std::unique_ptr<TSplain> next);

}  // namespace kvtf
