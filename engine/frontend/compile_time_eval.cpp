// Compile-time evaluation of calls whose arguments are constants. Only the innermost
// calls go: a parent keeps the argument form it was given while it was parsed.
#include "engine/frontend/compile_time_eval.h"

namespace kvtf::engine {
namespace {

bool constant_arguments(const TFunc& f, int32_t kind) {
  if (f.count != 0 || f.func == kRowPower || f.func == kRowRoot) return false;
  switch (kind) {
    case kKindReal: case kKindIntArg: return f.form == 2 && f.args[0].is_constant();
    case kKindRealReal: return f.form == 6 && f.args[0].is_constant() && f.args[1].is_constant();
    case kKindRealInt: return f.form == 2 && f.args[0].is_constant() && f.args[1].is_constant();
    default: return false;
  }
}

}  // namespace

int evaluate_constant_calls(TArrayOfTFunc& levels, const TArrayFuncList& table,
                            const LevelEvaluator& evaluate) {
  for (size_t i = 1; i < levels.size(); ++i) {
    const int32_t row = levels[i].func;
    if (row == kRowIFNOP || row == kRowLDA || row == kRowCOMPILE) return 0;
  }
  int evaluated = 0;
  for (size_t i = 1; i < levels.size(); ++i) {
    TFunc& f = levels[i];
    if (f.func <= 0 || static_cast<size_t>(f.func) >= table.size()) continue;
    if (!constant_arguments(f, table[f.func].kind)) continue;
    const long double value = evaluate(f);
    f.func = kRowLDSC;
    f.form = 0;
    f.args = {};
    f.sf = ShortForm{};
    f.sf.cls = kClassLinear;
    f.sf.c = value;
    f.scaled = false;
    f.scale = 1;
    f.offset = 0;
    ++evaluated;
  }
  return evaluated;
}

}  // namespace kvtf::engine
