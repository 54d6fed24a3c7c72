// Evaluation-order planning on parsed formulas: which operands move, the operand kinds and
// stack positions they get, and when the planning leaves a formula alone.
#include "engine/codegen/compiler.h"
#include "engine/frontend/reorder.h"
#include "tests/engine/frontend/frontend_fixture.h"

namespace kvtf::engine::testing {
namespace {

class Reorder : public FrontEndTest {
 protected:
  // "row:depth:kind:negate" per level, "x" after a call that takes its arguments exchanged.
  std::string planned(const std::string& formula, int32_t mode, int32_t limit, ReorderStats& stats) {
    Levels l = parse(formula);
    stats = reorder_operands(l, table, measure_, mode, limit);
    std::ostringstream out;
    for (size_t i = 1; i < l.levels.size(); ++i) {
      const TFunc& f = l.levels[i];
      out << (i > 1 ? " " : "") << table[f.func].name() << ":" << f.depth << ":" << f.kind << ":"
          << f.negate << (f.exchanged ? "x" : "");
      // The levels stay a post-order tree with positions 1..k under each parent.
      if (f.parent != 0)
        EXPECT_GT(f.parent, static_cast<int32_t>(i)) << formula;
      else
        EXPECT_EQ(i + 1, l.levels.size()) << formula;
    }
    return out.str();
  }

  TCompiler compiler_{table, names};
  MeasureLevels measure_ = [this](TArrayOfTFunc& l) { return compiler_.measure_levels(l, {}); };
};

struct ReorderCase {
  const char* formula;
  int32_t mode, limit;
  const char* expected;
  int32_t need, reorderings;
};

// Extended variables are loaded before they are added, so a+b needs two registers.
const ReorderCase kCases[] = {
    // The subtracted product comes first and carries its sign in its negate flag.
    {"sin(x)-(a+b)*(c+d)", 1, 8,
     "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:1 sin:1:2:0 @@ADD:0:0:0", 4, 1},
    // A negated first term that moves on subtracts instead.
    {"-(sin(x)+y)+(a+b)*(c+d)", 1, 8,
     "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:0 sin:1:0:0 @@ADD:1:1:0 @@ADD:0:0:0", 4, 1},
    // A divisor that comes first is divided into the next operand reversed.
    {"sin(x)/((a+b)*(c+d))", 1, 8,
     "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:0 sin:1:-3:0 @@MUL:0:0:0", 4, 1},
    {"logn(sin(x),(a+b)*(c+d))", 1, 8,
     "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:0 sin:1:0:0 logn:0:0:0x", 5, 1},
    // Every level is sorted, and each stack position follows its parent's.
    {"(sin(y)+(a+b)*(c+d))*(x+sin(z)*(a-b)*(c+sin(d)))", 1, 8,
     "@@AAF:0:0:0 sin:1:2:0 @@ADD:1:-2:0 sin:2:-2:0 @@MUL:0:2:0 @@ADD:0:0:0 "
     "@@AAF:1:0:0 @@AAF:2:-2:0 @@MUL:1:0:0 sin:2:2:0 @@ADD:1:-2:0 @@MUL:0:0:0", 6, 3},
    // Equal needs keep their order.
    {"(a+b)*(c+d)", 1, 8, "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:0", 3, 0},
    // Only when needed: within the limit, or without one, nothing moves.
    {"sin(x)-(a+b)*(c+d)", 2, 4, "sin:0:0:0 @@AAF:1:0:0 @@AAF:2:-2:0 @@MUL:1:1:0 @@ADD:0:0:0", 4, 0},
    {"sin(x)-(a+b)*(c+d)", 2, 3, "@@AAF:0:0:0 @@AAF:1:-2:0 @@MUL:0:0:1 sin:1:2:0 @@ADD:0:0:0", 4, 1},
    {"sin(x)-(a+b)*(c+d)", 2, 0, "sin:0:0:0 @@AAF:1:0:0 @@AAF:2:-2:0 @@MUL:1:1:0 @@ADD:0:0:0", 4, 0},
};

TEST_F(Reorder, OperandsByDecreasingNeed) {
  for (const ReorderCase& c : kCases) {
    ReorderStats stats;
    EXPECT_EQ(planned(c.formula, c.mode, c.limit, stats), c.expected) << c.formula << " limit " << c.limit;
    EXPECT_EQ(stats.need, c.need) << c.formula;
    EXPECT_EQ(stats.reorderings, c.reorderings) << c.formula;
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
