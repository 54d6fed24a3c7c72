// Spill planning on parsed formulas: which values are stored, and when the register limit
// cannot be met. The measure is the code generator's with double slots, whose products
// and sums take a stored value straight from memory.
#include "engine/codegen/compiler.h"
#include "engine/frontend/spill.h"
#include "tests/engine/frontend/frontend_fixture.h"

namespace kvtf::engine::testing {
namespace {

struct SpillCase {
  const char* formula;
  int32_t mode, limit;
  const char* spilled;  // "row@level" of each stored level
  int32_t depth;
  bool missed;
};

// Extended variables are loaded before they are added: a+b needs two registers.
const SpillCase kCases[] = {
    {"(a+b)*(c+d)", 2, 2, "@@AAF@1", 3, false},
    {"(a+b)*(c+d)", 1, 3, "", 3, false},
    {"(a+b)*(c+d)", 2, 8, "", 3, false},
    // The first level alone is too deep.
    {"(a+b)*(c+d)", 2, 1, "", 3, true},
    // Storing sin(c) leaves the product of the first two on the stack; then a+b goes too.
    {"(a+b)*sin(c)*sin(a+b)", 2, 2, "@@AAF@1 sin@2", 3, false},
    // Both arguments stored, logn still needs a register beyond them.
    {"logn(sin(a+b),sin(c+d))", 2, 2, "sin@1 sin@2", 3, true},
    {"if(x>0,(a+b)*(c+d),c)", 2, 2, "@@AAF@4", 3, false},
};

class Spill : public FrontEndTest {
 protected:
  TCompiler compiler_{table, names};
  MeasureLevels measure_ = [this](TArrayOfTFunc& l) { return compiler_.measure_levels(l, {}); };
};

TEST_F(Spill, StoredLevelsAndTheLimit) {
  for (const SpillCase& c : kCases) {
    Levels l = parse(c.formula);
    const SpillStats stats = plan_spills(l.levels, table, measure_, c.mode, c.limit);
    std::string spilled;
    int32_t stored = 0;
    for (size_t i = 1; i < l.levels.size(); ++i) {
      const TFunc& f = l.levels[i];
      if (f.result_location != kInSlot) continue;
      ++stored;
      spilled += (spilled.empty() ? "" : " ") + table[f.func].name() + "@" + std::to_string(i);
      EXPECT_EQ(l.levels[f.parent].operand_locations.at(f.position - 1), kInSlot) << c.formula;
    }
    EXPECT_EQ(spilled, c.spilled) << c.formula << " limit " << c.limit;
    EXPECT_EQ(stats.spills, stored) << c.formula;
    EXPECT_EQ(stats.depth, c.depth) << c.formula;
    EXPECT_EQ(stats.limit_missed, c.missed) << c.formula << " limit " << c.limit;
    if (!c.missed && c.limit > 0) {
      for (const LevelDepth& d : measure_(l.levels)) EXPECT_LE(d.peak, c.limit) << c.formula;
    }
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
