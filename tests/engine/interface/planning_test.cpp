// The planning passes through the engine: every formula keeps its value bit for bit
// whichever spills, register limit and strategy a compile ends up with (the slots are
// 80-bit), reordering changes only the order of operations, and each compile records
// what its passes did.
#include <cstring>
#include <string>

#include "tests/engine/interface/engine_fixture.h"
#include "tests/engine/interface/value_cases.h"

namespace kvtf::engine::testing {
namespace {

struct Outcome {
  std::string fault;  // empty: the value is valid
  long double value = 0;

  bool operator==(const Outcome& o) const {
    return fault == o.fault && (!fault.empty() || std::memcmp(&value, &o.value, 10) == 0);
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (!o.fault.empty()) return out << "fault " << o.fault;
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", o.value);
  return out << text;
}

class Planning : public EngineTest {
 protected:
  Planning() {
    d = 0.25;
    f = 0.75f;
  }

  Outcome run(const char* formula, int32_t reordering, int32_t spills, int32_t limit) {
    e.options.reordering = reordering;
    e.options.spill_planning = spills;
    e.options.register_limit = limit;
    Outcome o;
    try {
      o.value = eval(formula);
    } catch (const Fault& fault) {
      o.fault = fault.what();
    }
    return o;
  }
};

TEST_F(Planning, SpillsAndRegisterLimitsKeepEveryBit) {
  bool spilled_in_fast_code = false, reordered = false;
  for (bool shared : {true, false}) {
    e.options.shared_circular = e.options.shared_hyperbolic = shared;
    for (const ValuePoint& p : kValuePoints) {
      x = p.x, y = p.y, z = p.z, n_ = p.n, m = p.m;
      for (const ValueCase& c : kValues) {
        const Outcome unplanned = run(c.formula, 0, 0, 8);
        const Outcome sorted = run(c.formula, 1, 0, 8);
        reordered = reordered || e.last_stats.reorderings > 0;
        for (int32_t limit = 1; limit <= 8; ++limit) {
          for (int32_t spills = 0; spills <= 2; ++spills) {
            const std::string where = std::string(c.formula) + " limit " + std::to_string(limit) +
                                      " spills " + std::to_string(spills) + " x=" + std::to_string(double(p.x));
            EXPECT_EQ(run(c.formula, 0, spills, limit), unplanned) << where;
            spilled_in_fast_code = spilled_in_fast_code || (e.last_stats.spills > 0 && e.last_stats.overflow == 4);
            EXPECT_EQ(run(c.formula, 1, spills, limit), sorted) << where << " reordered";
            // Reordering only when needed gives one of the two orders.
            const Outcome when_needed = run(c.formula, 2, spills, limit);
            EXPECT_TRUE(when_needed == unplanned || when_needed == sorted)
                << where << ": " << when_needed << " is neither " << unplanned << " nor " << sorted;
          }
        }
      }
    }
  }
  EXPECT_TRUE(spilled_in_fast_code);
  EXPECT_TRUE(reordered);
}

// Statistics 316..320, 323, 324 and 333 of one compile: {formula, level format, register
// limit, reordering, spills, expected "316 317 318 319 320 323 324 333"}. Extended
// variables and slots have no memory operands: their arithmetic loads them first.
struct StatisticsCase {
  const char* formula;
  int32_t format, limit, reordering, spills;
  const char* expected;
};

constexpr int32_t kX = kFormatExtended, kD = kFormatDouble;

const StatisticsCase kStatistics[] = {
    {"sin(x)*cos(x)", kX, 8, 2, 2, "2 0 2 0 4 1 0 1"},
    {"exp(sqr(x))*exp(sqr(x))", kX, 8, 2, 2, "4 0 3 0 4 1 0 2"},
    {"sqrt(exp(sin(x)))-sqrt(exp(sin(x)))*ln(exp(sin(x)))", kX, 8, 2, 2, "6 0 4 0 4 2 0 3"},
    {"if(x>0,sin(x),1)*cos(x)", kX, 8, 2, 2, "6 0 2 0 4 0 0 0"},
    {"sin(0)+1", kX, 8, 2, 2, "1 0 1 0 4 0 1 0"},
    {"exp(x)", kX, 1, 2, 2, "3 0 3 0 3 0 0 0"},
    // x+y needs two registers, so a limit of 1 cannot be met.
    {"(x+y)*(z+x)", kX, 1, 2, 2, "3 0 3 0 3 0 0 0"},
    {"(x+y)*(z+x)", kX, 8, 1, 1, "3 0 3 0 4 0 0 0"},
    // d+f needs one: with double slots the product takes the spilled value from memory.
    {"(d+f)*(f-d)", kD, 1, 2, 2, "2 0 2 1 4 0 0 0"},
    {"(d+f)*(f-d)", kX, 1, 2, 2, "2 0 2 1 3 0 0 0"},
    {"sin(x)-(x+y)*(z+d)", kX, 8, 2, 2, "3 0 3 0 4 0 0 0"},
    {"sin(x)-(x+y)*(z+d)", kX, 2, 2, 2, "3 1 2 0 4 0 0 0"},
    {"sin(x)-(x+y)*(z+d)", kX, 2, 1, 0, "3 1 0 0 4 0 0 0"},
    {"sin(x)-(x+y)*(z+d)", kX, 3, 0, 2, "0 0 3 0 4 0 0 0"},
    {"((x+1)*(y+1)+(x+2)*(y+2))*((x+3)*(y+3)+(x+4)*(y+4))", kX, 3, 2, 2, "4 0 4 1 4 0 0 0"},
};

TEST_F(Planning, StatisticsOfEachCompile) {
  for (const StatisticsCase& c : kStatistics) {
    e.options.level_format = c.format;
    e.options.register_limit = c.limit;
    e.options.reordering = c.reordering;
    e.options.spill_planning = c.spills;
    e.free(e.compile(c.formula));
    const CompileStatistics& s = e.last_stats;
    const std::string got = std::to_string(s.reorder_depth) + " " + std::to_string(s.reorderings) + " " +
                            std::to_string(s.spill_depth) + " " + std::to_string(s.spills) + " " +
                            std::to_string(s.limit_missed) + " " + std::to_string(s.shared_reuses) + " " +
                            std::to_string(s.folded_calls) + " " + std::to_string(s.longest_chain);
    EXPECT_EQ(got, c.expected) << c.formula << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
