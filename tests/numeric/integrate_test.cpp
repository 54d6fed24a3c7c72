// The Gauss-Legendre table and the integrals, against closed forms: precision, negated
// bounds, evaluation counts per panel, the order of nested bounds, length mismatches,
// progress, and the cells put back.
#include <cmath>
#include <limits>
#include <span>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;
constexpr L kE = 2.718281828459045235360287471352662498L;

void expect_close(L actual, L expected, L relative, const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), relative * std::fabs(expected))
      << what << ": " << static_cast<double>(actual) << " expected " << static_cast<double>(expected)
      << " relative error " << static_cast<double>(std::fabs(actual / expected - 1));
}

// A 15-point rule integrates every polynomial up to degree 29 exactly: the moments of
// [-1, 1] are 2/(k+1) for even k and 0 for odd k.
TEST(GaussTable, IntegratesEveryMonomialUpToDegree29) {
  const auto& g = TMathLib::kGauss15;
  for (int i = 1; i < 15; ++i) EXPECT_LT(g[i - 1].node, g[i].node);
  for (int k = 0; k <= 29; ++k) {
    L moment = 0;
    for (const auto& p : g) moment += p.weight * std::pow(p.node, static_cast<L>(k));
    const L exact = k % 2 == 0 ? L{2} / (k + 1) : 0;
    EXPECT_NEAR(static_cast<double>(moment - exact), 0.0, 1e-18) << "degree " << k;
  }
}

struct OneDimension {
  const char* formula;
  L a, b;
  L panels;
  L expected;
  L relative;
};

const OneDimension kOneDimension[] = {
    {"qx^2", 0, 1, 100, 1.0L / 3, 1e-18L},
    {"qx^2", 1, 0, 100, -1.0L / 3, 1e-18L},  // bounds the wrong way round negate
    {"qx^2", 0, 1, 1, 1.0L / 3, 1e-18L},     // exact for polynomials even with one panel
    {"sin(qx)", 0, kPi, 100, 2, 1e-18L},
    {"exp(qx)", 0, 1, 10, kE - 1, 1e-18L},
    {"1/(1+qx^2)", 0, 1, 10, kPi / 4, 1e-18L},
    {"1/(1+qx^2)", 1, -1, 7, -kPi / 2, 1e-18L},
    {"qx^29", -1, 2, 1, (std::pow(2.0L, 30) - 1) / 30, 1e-17L},
};

TEST_F(NumericTest, Integrate1MatchesClosedForms) {
  for (const OneDimension& c : kOneDimension) {
    TMathLib::SetParameter(MathParam::Panels, c.panels);
    const Compiled f(c.formula);
    const std::string before = cell_bits();
    const L v = guarded([&] { return lib_.Integrate1(f, &cells().qx, c.a, c.b); });
    expect_close(v, c.expected, c.relative, c.formula);
    EXPECT_EQ(cell_bits(), before) << c.formula;
  }
}

// One panel is the 15 nodes, N panels are 15 N per dimension.
TEST_F(NumericTest, EachPanelIsFifteenEvaluationsPerDimension) {
  Cells& c = cells();
  const Compiled one("tally(qx)");
  const Compiled two("tally(qx*qy)");
  const Compiled three("tally(qx*qy*qz)");
  struct Count {
    int panels;
    int dimensions;
    int64_t evaluations;
  };
  for (const Count& n : {Count{1, 1, 15}, Count{3, 1, 45}, Count{1, 2, 225}, Count{2, 2, 900},
                         Count{1, 3, 3375}, Count{2, 3, 27000}}) {
    TMathLib::SetParameter(MathParam::Panels, n.panels);
    evaluations = 0;
    guarded([&] {
      switch (n.dimensions) {
        case 1: return lib_.Integrate1(one, &c.qx, 0, 1);
        case 2: return lib_.Integrate2(two, &c.qx, &c.qy, 0, 1, 0, 1);
        default: return lib_.Integrate3(three, &c.qx, &c.qy, &c.qz, 0, 1, 0, 1, 0, 1);
      }
    });
    EXPECT_EQ(evaluations.load(), n.evaluations) << n.panels << " panels, " << n.dimensions << "D";
  }
}

// Bounds chosen so that swapping two variables' bounds changes the value.
TEST_F(NumericTest, MultipleIntegralsMatchClosedForms) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::Panels, 4);
  const std::string before = cell_bits();
  {
    const Compiled f("qx^2*qy");  // x in [0,1], y in [0,2]: 1/3 * 2
    expect_close(guarded([&] { return lib_.Integrate2(f, &c.qx, &c.qy, 0, 1, 0, 2); }), 2.0L / 3,
                 1e-18L, "x^2*y");
  }
  {
    const Compiled f("sin(qx)*exp(-qy)");
    expect_close(guarded([&] { return lib_.Integrate2(f, &c.qx, &c.qy, 0, kPi, 0, 1); }),
                 2 * (1 - 1 / kE), 1e-17L, "sin(x)*exp(-y)");
  }
  {
    const Compiled f("qx^2*qy*qz^3");  // 1/3 * (9-1)/2 * (1/4 - 0)... y in [1,3], z in [0,1]
    expect_close(guarded([&] { return lib_.Integrate3(f, &c.qx, &c.qy, &c.qz, 0, 1, 1, 3, 0, 1); }),
                 1.0L / 3 * 4 * 0.25L, 1e-18L, "x^2*y*z^3");
  }
  {
    const Compiled f("qx*qy*qz+1");  // reversed z bounds negate
    expect_close(guarded([&] { return lib_.Integrate3(f, &c.qx, &c.qy, &c.qz, 0, 1, 0, 1, 2, 0); }),
                 -(0.5L * 0.5L * 2 + 2), 1e-18L, "x*y*z+1, z from 2 to 0");
  }
  EXPECT_EQ(cell_bits(), before);
}

TEST_F(NumericTest, BoxIntegralOverPackedCells) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::Panels, 3);
  const Compiled f("qv1*qv2^2*qv3^3");
  const L lower[] = {0, 0, 1};
  const L upper[] = {2, 1, 2};  // 2 * 1/3 * 15/4
  const std::string before = cell_bits();
  expect_close(guarded([&] { return lib_.IntegrateN(lower, f, std::span(c.qv, 3), upper); }),
               2.0L / 3 * 15 / 4, 1e-18L, "box");
  EXPECT_EQ(cell_bits(), before);
}

// The bounds of a level see the outer variables: over the triangle 0 <= v2 <= v1 <= 1 and
// the tetrahedron 0 <= v3 <= v2 <= v1 <= 1. Nesting the other way round gives other values.
TEST_F(NumericTest, FormulaBoundsNestFirstVariableOutermost) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::Panels, 2);
  const Compiled zero("0"), one("1"), v1("qv1"), v2("qv2");
  const std::string before = cell_bits();
  {
    const Compiled f("qv2");
    const Formula bounds[] = {zero, one, zero, v1};  // integral of v2 over the triangle: 1/6
    expect_close(guarded([&] { return lib_.IntegrateNF(bounds, f, std::span(c.qv, 2)); }),
                 1.0L / 6, 1e-18L, "triangle");
  }
  {
    const Compiled f("1");
    const Formula bounds[] = {zero, one, zero, v1, zero, v2};  // volume 1/6
    expect_close(guarded([&] { return lib_.IntegrateNF(bounds, f, std::span(c.qv, 3)); }),
                 1.0L / 6, 1e-18L, "tetrahedron");
  }
  EXPECT_EQ(cell_bits(), before);
}

TEST_F(NumericTest, MismatchedLengthsGiveZeroWithoutEvaluating) {
  Cells& c = cells();
  const Compiled f("tally(1)"), zero("0"), one("1");
  const L two[] = {0, 0};
  const L three[] = {1, 1, 1};
  const Formula five_bounds[] = {zero, one, zero, one, zero};
  const Formula two_bounds[] = {zero, one};
  EXPECT_EQ(guarded([&] { return lib_.IntegrateN(two, f, std::span(c.qv, 3), three); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.IntegrateN(three, f, std::span(c.qv, 3), two); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.IntegrateN(three, f, std::span(c.qv, 2), three); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.IntegrateNF(five_bounds, f, std::span(c.qv, 3)); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.IntegrateNF(two_bounds, f, std::span(c.qv, 2)); }), 0);
  EXPECT_EQ(evaluations.load(), 0);
}

// probe() records the progress value each evaluation sees: panel j's nodes see the value
// reported after panel j-1, 100(j-1)/(N-1), and the end leaves 100.
TEST_F(NumericTest, IntegralsReportProgressAfterEachOuterPanel) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::Panels, 5);
  TMathLib::progress = 42;
  const Compiled f("probe(qx)");
  guarded([&] { return lib_.Integrate1(f, &c.qx, 0, 1); });
  const auto seen = probe_records();
  ASSERT_EQ(seen.size(), 75u);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const int panel = static_cast<int>(i / 15);
    EXPECT_EQ(seen[i].progress, panel == 0 ? 0.0 : 100.0 * (panel - 1) / 4) << "evaluation " << i;
  }
  EXPECT_EQ(TMathLib::progress.load(), 100.0);

  // In two dimensions only the outer panels count.
  const Compiled g("probe(qy)");
  guarded([&] { return lib_.Integrate2(g, &c.qx, &c.qy, 0, 1, 0, 1); });
  EXPECT_EQ(TMathLib::progress.load(), 100.0);

  // One panel reports nothing.
  TMathLib::SetParameter(MathParam::Panels, 1);
  guarded([&] { return lib_.Integrate1(f, &c.qx, 0, 1); });
  EXPECT_EQ(TMathLib::progress.load(), 0.0);
}

// More panels than a 32-bit count are refused as an invalid operation before any cell moves.
TEST_F(NumericTest, PanelCountsBeyondThirtyTwoBitsFault) {
  Cells& c = cells();
  const Compiled f("tally(qx)");
  const std::string before = cell_bits();
  for (L panels : {2147483648.0L, 1e30L}) {
    TMathLib::SetParameter(MathParam::Panels, panels);
    ASSERT_EQ(TMathLib::Parameter(MathParam::Panels), panels);
    EXPECT_THROW(guarded([&] { return lib_.Integrate1(f, &c.qx, 0, 1); }), InvalidOperation);
    const L bounds[] = {0};
    EXPECT_THROW(guarded([&] { return lib_.IntegrateN(bounds, f, std::span(c.qv, 1), bounds); }),
                 InvalidOperation);
  }
  EXPECT_EQ(evaluations.load(), 0);
  EXPECT_EQ(cell_bits(), before);
}

// A fault of the formula ends the integral as that fault.
TEST_F(NumericTest, AFaultOfTheFormulaEndsTheIntegral) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::Panels, 1);  // the middle node is the midpoint 0.5
  const Compiled f("1/(qx-0.5)");
  EXPECT_THROW(guarded([&] { return lib_.Integrate1(f, &c.qx, 0, 1); }), DivisionByZero);
  const Compiled g("ln(qy-0.5)");
  EXPECT_THROW(guarded([&] { return lib_.Integrate2(g, &c.qx, &c.qy, 0, 1, 0, 1); }), InvalidOperation);
}

}  // namespace
}  // namespace kvtf::numeric_testing
