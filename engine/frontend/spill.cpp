// Spills placed in rounds: measure, find the first level that goes above the limit,
// store the value computed just before it (or, when that did not help, an earlier value
// still waiting on the stack) and measure again.
#include "engine/frontend/spill.h"

#include <algorithm>

namespace kvtf::engine {
namespace {

// Levels whose value the code generator can store and take back from the slot. A branch
// value of a conditional must stay on the stack, and a routine of kind -8 takes its
// arguments there.
bool may_spill(const TArrayOfTFunc& levels, const TArrayFuncList& table, int k) {
  const TFunc& f = levels[k];
  if (f.result_location != kOnStack || f.parent <= 0) return false;
  if (f.func == kRowNOP || f.func == kRowJMP || f.func == kRowPACKAGE) return false;
  const TFunc& parent = levels[f.parent];
  if (parent.func == kRowIFNOP && (f.position == 4 || f.position == 6)) return false;
  return !(parent.func > 0 && static_cast<size_t>(parent.func) < table.size() &&
           table[parent.func].kind == -8);
}

// The level that takes k's value: its parent, or for the two values a conditional
// compares, the jump after them.
int consumer(const TArrayOfTFunc& levels, int k) {
  const TFunc& f = levels[k];
  if (levels[f.parent].func == kRowIFNOP && (f.position == 1 || f.position == 2)) {
    for (int j = k + 1; j < f.parent; ++j)
      if (levels[j].parent == f.parent && levels[j].position == 3) return j;
  }
  return f.parent;
}

void spill(TArrayOfTFunc& levels, int k) {
  TFunc& f = levels[k];
  f.result_location = kInSlot;
  TFunc& parent = levels[f.parent];
  const size_t at = static_cast<size_t>(f.position - 1);
  if (at < parent.operand_locations.size()) parent.operand_locations[at] = kInSlot;
}

}  // namespace

SpillStats plan_spills(TArrayOfTFunc& levels, const TArrayFuncList& table,
                       const MeasureLevels& measure, int32_t mode, int32_t limit) {
  SpillStats stats;
  const int n = static_cast<int>(levels.size()) - 1;
  if (n < 1) return stats;
  std::vector<LevelDepth> depths = measure(levels);
  for (int i = 1; i <= n; ++i) stats.depth = std::max(stats.depth, depths[i].peak);
  if (limit <= 0 || (mode == 2 && stats.depth <= limit)) return stats;

  int last = 0;  // the level spilled in the previous round
  for (;;) {
    int i = 1;
    while (i <= n && depths[i].peak <= limit) ++i;
    if (i > n) break;
    if (i == 1) {
      stats.limit_missed = true;
      break;
    }
    int k = i - 1;
    if (last == i - 1 || !may_spill(levels, table, k)) {
      // Level i is still too deep: store an earlier value that is still waiting on the
      // stack while level i runs, that is, one taken by a level after i.
      for (k = i - 2; k >= 1; --k)
        if (may_spill(levels, table, k) && consumer(levels, k) > i) break;
      if (k < 1) {
        stats.limit_missed = true;
        break;
      }
    }
    spill(levels, k);
    ++stats.spills;
    last = k;
    depths = measure(levels);
  }
  return stats;
}

}  // namespace kvtf::engine
