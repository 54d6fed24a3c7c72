// The order of the planning passes and the options that switch them.
#include "engine/interface/passes.h"

#include "engine/frontend/compile_time_eval.h"
#include "engine/interface/engine.h"

namespace kvtf::engine {

void run_passes(TQuorvexH& e, Levels& l, CompileStatistics& stats) {
  if (e.options.compile_time_eval && e.options.short_forms)
    stats.folded_calls = evaluate_constant_calls(
        l.levels, e.table, [&e](const TFunc& f) { return e.evaluate_level(f); });
}

}  // namespace kvtf::engine
