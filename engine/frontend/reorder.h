// Evaluation-order planning: a levels array in; out, the same expression with the operands
// of sums, products and two-argument calls ordered by decreasing x87 stack need (their
// operand kinds fixed so that every value stays), flattened again.
#pragma once

#include <cstdint>

#include "engine/frontend/build_levels.h"
#include "engine/frontend/planning.h"
#include "engine/language/function_table.h"

namespace kvtf::engine {

struct ReorderStats {
  int32_t need = 0;         // stack need of the whole formula, before reordering
  int32_t reorderings = 0;  // levels whose operands were sorted
};

// mode 1 reorders always, 2 only when the need exceeds `limit` (0: no limit in force).
ReorderStats reorder_operands(Levels& levels, const TArrayFuncList& table,
                              const MeasureLevels& measure, int32_t mode, int32_t limit);

}  // namespace kvtf::engine
