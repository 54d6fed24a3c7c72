// Sums and products keep the order of their operands whichever of them are stored in
// their slots: every choice of stored levels gives the value bit for bit (80-bit slots).
#include <cstring>

#include "engine/frontend/reorder.h"
#include "tests/engine/interface/engine_fixture.h"

namespace kvtf::engine::testing {
namespace {

class ChainOrder : public EngineTest {
 protected:
  ChainOrder() {
    x = 0.7L, y = -1.3L, z = 2.9L;
    settings_ = e.compile_settings({});
  }

  long double run(TArrayOfTFunc& levels, int32_t max_depth) {
    TFunction function;
    const uint32_t entry = compiler_.compile(levels, max_depth, settings_, function);
    const auto fn = reinterpret_cast<CompiledFormula>(function.entry(entry));
    return guarded([fn] { return fn(); });
  }

  TCompiler compiler_{e.table, e.names};
  CompileSettings settings_;
};

bool same_bits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

TEST_F(ChainOrder, EveryChoiceOfStoredOperands) {
  const char* formulas[] = {
      "x-(y+z)*(x+2)+(y-z)*(x+sin(y))-sin(x)*y",
      "-x-(y+z)*(x+2)-(y-z)*(x+sin(y))+(z-x)*(y+sin(x))",
      "(x+1)*(y+2)*sin(z)/((x+y)*cos(z))",
      "-cos(y)*(x-sin(z))*(z+y)/((x+y)*(z-x)*sin(z))",
  };
  const MeasureLevels measure = [&](TArrayOfTFunc& l) { return compiler_.measure_levels(l, settings_); };
  for (const char* formula : formulas) {
    for (int32_t reordering : {0, 1}) {
      Levels l = e.levels(formula);
      if (reordering) reorder_operands(l, e.table, measure, 1, 8);
      const long double plain = run(l.levels, l.max_depth);
      const int n = static_cast<int>(l.levels.size()) - 1;  // the root is never stored
      ASSERT_LT(n, 16) << formula;
      for (uint32_t mask = 1; mask < (1u << (n - 1)); ++mask) {
        TArrayOfTFunc levels = l.levels;
        for (int i = 1; i < n; ++i)
          if (mask & (1u << (i - 1))) levels[i].result_location = kInSlot;
        EXPECT_TRUE(same_bits(run(levels, l.max_depth), plain))
            << formula << (reordering ? " reordered" : "") << " stored levels mask " << mask;
      }
    }
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
