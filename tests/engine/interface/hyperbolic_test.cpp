// The hyperbolic functions and their inverses in generated code against 40-digit references
// (fixtures/hyperbolic_reference.txt): variable and constant arguments, folded while
// compiling or not, and sharing their work with a sibling of the same argument.
#include "tests/engine/interface/engine_fixture.h"

#include <functional>

#include "tests/engine/fixtures/hyperbolic_reference.h"

namespace kvtf::engine::testing {
namespace {

using kvtf::testing::HyperbolicReference;

const std::vector<HyperbolicReference>& references() {
  static const auto rows = kvtf::testing::load_hyperbolic_reference(KVTF_ENGINE_FIXTURES "/hyperbolic_reference.txt");
  return rows;
}

const HyperbolicReference* find(const std::string& function, const std::string& argument) {
  for (const HyperbolicReference& r : references())
    if (r.function == function && r.argument == argument) return &r;
  return nullptr;
}

bool is_direct(const std::string& f) { return f == "sinh" || f == "cosh" || f == "tanh" || f == "cotanh"; }

class Hyperbolic : public EngineTest {
 protected:
  Hyperbolic() { e.options.constant_precision = kFormatExtended; }

  // The formula's value against the row's value or fault.
  void expect_row(const HyperbolicReference& r, const std::string& formula, long double extra_ulps = 0) {
    SCOPED_TRACE(r.where() + " as " + formula);
    try {
      const long double got = eval(formula);
      ASSERT_TRUE(r.value) << "no fault, got " << static_cast<double>(got);
      const long double bound = r.tolerance() + extra_ulps * 0x1p-64L * std::fabs(*r.value);
      EXPECT_LE(std::fabs(got - *r.value), bound)
          << "got " << static_cast<double>(got) << ", relative error "
          << static_cast<double>(std::fabs(got / *r.value - 1));
    } catch (const Fault& f) {
      EXPECT_FALSE(r.value) << "fault " << f.what();
      if (!r.value) EXPECT_EQ(f.kind(), r.fault) << f.what();
    }
  }
};

TEST_F(Hyperbolic, FixtureCoversEveryFunctionOnBothSides) {
  ASSERT_GE(references().size(), 144u);
  for (const char* f : {"sinh", "cosh", "tanh", "cotanh", "arcsinh", "arccosh", "arctanh", "arccotanh"})
    for (const char* a : {"1e-300", "-1e-300", "0.3", "-12000"}) EXPECT_TRUE(find(f, a)) << f << " " << a;
}

TEST_F(Hyperbolic, VariableArgumentsAgreeWithTheReference) {
  for (const HyperbolicReference& r : references()) {
    x = r.x;
    expect_row(r, r.function + "(x)");
  }
}

// A constant argument is folded while compiling (by the same generated code); without
// folding it is loaded from an extended cell.
TEST_F(Hyperbolic, ConstantArgumentsAgreeWithTheReference) {
  for (bool folded : {true, false}) {
    e.options.compile_time_eval = folded;
    for (const HyperbolicReference& r : references()) expect_row(r, r.function + "(" + r.argument + ")");
  }
}

// sinh and cosh share sign(x)(e^|x| - 1)/2, from which a later sinh, cosh, tanh or cotanh
// of the same argument is derived; tanh and cotanh share their reciprocal. g(x)*f(x)/g(x)
// shares g's work with f, f(x)*g(x)/g(x) f's with g; either way f's value passes through
// two roundings of g.
TEST_F(Hyperbolic, SharedWithASiblingAgreesWithTheReference) {
  const std::string kFamily[] = {"sinh", "cosh", "tanh", "cotanh"};
  auto shares = [](const std::string& first, const std::string& later) {
    return first == "sinh" || first == "cosh" || later == "tanh" || later == "cotanh";
  };
  for (const HyperbolicReference& r : references()) {
    if (!is_direct(r.function) || !r.value) continue;
    for (const std::string& g : kFamily) {
      const HyperbolicReference* sibling = find(g, r.argument);
      if (g == r.function || !sibling || !sibling->value || *sibling->value == 0) continue;
      x = r.x;
      const std::string& f = r.function;
      const std::string& a = r.argument;
      const struct {
        std::string formula;
        bool sibling_shares;
      } cases[] = {
          {g + "(x)*" + f + "(x)/" + g + "(x)", shares(g, f)},
          {f + "(x)*" + g + "(x)/" + g + "(x)", shares(f, g)},
          {g + "(" + a + ")*" + f + "(" + a + ")/" + g + "(" + a + ")", shares(g, f)},
      };
      e.options.compile_time_eval = false;  // constant arguments too stay calls that share
      for (const auto& c : cases) {
        expect_row(r, c.formula, 4);
        // The second g always loads the first one's value.
        EXPECT_EQ(e.last_stats.shared_reuses, c.sibling_shares ? 2 : 1) << c.formula;
      }
      e.options.compile_time_eval = true;
    }
  }
}

}  // namespace
}  // namespace kvtf::engine::testing
