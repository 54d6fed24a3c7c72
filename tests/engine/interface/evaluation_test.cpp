// Formulas compiled to code and run, against the same expressions computed in C++
// long double, under every combination of the code-generation settings that must not
// change a value beyond rounding.
#include <ostream>

#include "tests/engine/interface/engine_fixture.h"
#include "tests/engine/interface/value_cases.h"

namespace kvtf::engine::testing {
namespace {

struct Setting {
  bool short_forms;
  int32_t limit;
  int32_t level_format;
  int32_t constant_precision;
  int32_t reordering = 2;  // options 34 and 16: 0 off, 1 always, 2 when needed
  int32_t spills = 2;
  bool shared = true;      // options 68 and 69
};

// Readable and stable in test names: printed bytes would include the padding.
void PrintTo(const Setting& s, std::ostream* out) {
  *out << "short_forms=" << s.short_forms << " limit=" << s.limit << " level=" << s.level_format
       << " constants=" << s.constant_precision << " reordering=" << s.reordering
       << " spills=" << s.spills << " shared=" << s.shared;
}

class Evaluation : public EngineTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(Evaluation, FormulasMatchLongDouble) {
  const Setting s = GetParam();
  e.options.short_forms = s.short_forms;
  e.options.register_limit = s.limit;
  e.options.level_format = s.level_format;
  e.options.constant_precision = s.constant_precision;
  e.options.reordering = s.reordering;
  e.options.spill_planning = s.spills;
  e.options.shared_circular = e.options.shared_hyperbolic = s.shared;
  d = 0.25;
  f = 0.75f;
  // Slot and constant formats narrower than extended round intermediate values.
  const long double tolerance = s.constant_precision == kFormatFloat || s.level_format == kFormatFloat ? 1e-6L
                                : s.constant_precision == kFormatDouble || s.level_format == kFormatDouble ? 1e-14L
                                                                                                         : 1e-17L;
  for (const ValuePoint& p : kValuePoints) {
    x = p.x, y = p.y, z = p.z, n_ = p.n, m = p.m;
    for (const ValueCase& c : kValues) {
      const long double want = c.expected(p.x, p.y, p.z, p.n, p.m);
      long double got;
      try {
        got = eval(c.formula);
      } catch (const Fault& fault) {
        // Some formulas leave their domain at some points; the reference says so too.
        EXPECT_FALSE(std::isfinite(want)) << c.formula << " faulted: " << fault.what();
        continue;
      } catch (const ESyntaxError& err) {
        ADD_FAILURE() << c.formula << ": " << err.what() << " " << err.fragment();
        continue;
      }
      if (!std::isfinite(want)) {
        // Outside the domain the engine must fault, not hand back a value.
        ADD_FAILURE() << c.formula << " at x=" << double(p.x) << " y=" << double(p.y)
                      << ": want a fault, got " << double(got);
        continue;
      }
      EXPECT_LE(std::fabs(got - want), tolerance * std::max(1.0L, std::fabs(want)))
          << c.formula << " at x=" << double(p.x) << " y=" << double(p.y) << ": got " << double(got)
          << " want " << double(want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Evaluation,
    ::testing::Values(Setting{true, 8, kFormatExtended, kFormatExtended},
                      Setting{false, 8, kFormatExtended, kFormatExtended},
                      Setting{true, 1, kFormatExtended, kFormatExtended},
                      Setting{false, 2, kFormatExtended, kFormatExtended},
                      Setting{true, 8, kFormatDouble, kFormatDouble},
                      Setting{true, 3, kFormatDouble, kFormatExtended},
                      Setting{false, 8, kFormatExtended, kFormatFloat},
                      Setting{true, 8, kFormatExtended, kFormatExtended, 0, 0, false},
                      Setting{true, 2, kFormatExtended, kFormatExtended, 1, 1, true},
                      Setting{true, 3, kFormatDouble, kFormatDouble, 1, 2, false},
                      Setting{true, 4, kFormatDouble, kFormatExtended, 2, 1, true},
                      Setting{true, 1, kFormatFloat, kFormatExtended, 1, 1, true}));

}  // namespace
}  // namespace kvtf::engine::testing
