// Spill planning: a levels array in; out, levels whose values are stored in their slots
// instead of staying on the x87 stack, chosen so that the code generator's fast strategy
// stays within the register limit.
#pragma once

#include <cstdint>

#include "engine/frontend/levels.h"
#include "engine/frontend/planning.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

struct SpillStats {
  int32_t depth = 0;          // measured before any spill
  int32_t spills = 0;
  bool limit_missed = false;  // no spill left that could bring the depth within the limit
};

// mode 1 plans always, 2 only when the measured depth exceeds `limit` (0: no limit in force).
SpillStats plan_spills(TArrayOfTFunc& levels, const TArrayFuncList& table,
                       const MeasureLevels& measure, int32_t mode, int32_t limit);

}  // namespace kvtf::engine
