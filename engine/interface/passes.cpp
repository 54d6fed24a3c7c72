// The order of the planning passes and the options that switch them. In: the levels of
// one formula; out: the planned levels and the statistics of the passes.
#include "engine/interface/passes.h"

#include <algorithm>

#include "engine/frontend/compile_time_eval.h"
#include "engine/frontend/reorder.h"
#include "engine/frontend/shared_values.h"
#include "engine/frontend/spill.h"
#include "engine/interface/engine.h"

namespace kvtf::engine {
namespace {

bool has_row(const TArrayOfTFunc& levels, std::initializer_list<int32_t> rows) {
  return std::any_of(levels.begin() + 1, levels.end(), [&](const TFunc& f) {
    return std::find(rows.begin(), rows.end(), f.func) != rows.end();
  });
}

// A row whose x87 need is unknown leaves nothing to plan by measure.
bool depths_known(const TArrayOfTFunc& levels, const TArrayFuncList& table) {
  return std::none_of(levels.begin() + 1, levels.end(), [&](const TFunc& f) {
    return f.func >= 0 && static_cast<size_t>(f.func) < table.size() && table[f.func].extra_depth < 0;
  });
}

}  // namespace

// Reordering comes before the shared values: a later call that loads a shared value
// must stay after the call that stores it.
void run_passes(TQuorvexH& e, Levels& l, CompileStatistics& stats) {
  const EngineOptions& o = e.options;
  if (!o.short_forms) return;
  // Values computed once for later levels need every level to run, in order.
  const bool straight = !has_row(l.levels, {kRowIFNOP, kRowLDA, kRowCOMPILE});

  if (straight && o.compile_time_eval)
    stats.folded_calls = evaluate_constant_calls(
        l.levels, e.table, [&e](const TFunc& f) { return e.evaluate_level(f); });

  const bool plan = depths_known(l.levels, e.table);
  TCompiler& compiler = e.compiler();
  const CompileSettings settings = e.compile_settings({});
  // A measure is a whole dry run of the code generator; the spill planning takes the
  // reordering's one again when nothing between them changed the levels.
  std::vector<LevelDepth> last_measure;
  bool last_still_valid = false;
  const MeasureLevels measure = [&](TArrayOfTFunc& levels) {
    if (last_still_valid) {
      last_still_valid = false;
      return last_measure;
    }
    last_measure = compiler.measure_levels(levels, settings);
    return last_measure;
  };
  const int32_t limit = o.register_limit_in_force ? o.register_limit : 0;

  if (plan && o.reordering != 0) {
    const ReorderStats r = reorder_operands(l, e.table, measure, o.reordering, limit);
    stats.reorder_depth = r.need;
    stats.reorderings = r.reorderings;
    last_still_valid = r.reorderings == 0;
  }

  if (straight) {
    e.shared_pairs.prepare(e.table, o.shared_circular, o.shared_hyperbolic);
    const SharedValueStats s = plan_shared_values(l.levels, e.table, e.shared_pairs, o.shared_chain);
    stats.shared_reuses = s.reuses;
    stats.longest_chain = s.longest_chain;
    if (s.reuses > 0) last_still_valid = false;
  }

  if (plan && o.spill_planning != 0) {
    const SpillStats s = plan_spills(l.levels, e.table, measure, o.spill_planning, limit);
    stats.spill_depth = s.depth;
    stats.spills = s.spills;
    stats.limit_missed = s.limit_missed ? 3 : 4;
  }
}

}  // namespace kvtf::engine
