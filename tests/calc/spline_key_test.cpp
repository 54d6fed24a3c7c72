// The spline key's three meanings as a user presses them: the spline through (Xs, Ys) with
// its integral, the same without it, and f sampled; "splain(x)" becomes the formula and is
// used at once by f(x), f', f'', the integrals and the scans; a failure shows "ERROR" and
// keeps the formula and the spline there were. References: the spline through (0,0),
// (1,1), (2,0) is 1.5x - 0.5x^3 on [0, 1] and mirrored on [1, 2]; sin for sampled splines.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;

L three_points(L x) {  // the spline through (0,0), (1,1), (2,0)
  const L t = x <= 1 ? x : 2 - x;
  return 1.5L * t - 0.5L * t * t * t;
}

class SplineKey : public CalcTest {
 protected:
  void points(const std::vector<std::string>& xs, const std::vector<std::string>& ys) {
    keys("AC XsC YsC");
    for (const std::string& x : xs) keys(x + " XsE");
    for (const std::string& y : ys) keys(y + " YsE");
    keys("AC");
  }
  // f at x through the f(x) key (order 0), f' and f'' (7 and 8 under F).
  L at(const std::string& x, int order = 0) {
    keys("AC " + x + (order == 0 ? " fx" : order == 1 ? " shift 7" : " shift 8"));
    return form.regX();
  }
  void expect_formula_line_is_the_spline() {
    EXPECT_EQ(form.formulaText(), "splain(x)");
    ASSERT_GE(form.fList().count(), 1);
    EXPECT_EQ(form.fList()[0], "splain(x)");
    EXPECT_EQ(field(PanelControl::LF), "splain(x)");
    EXPECT_EQ(field(PanelControl::StFx), "f(x)");
    EXPECT_EQ(field(PanelControl::StFS), "F0");
  }
};

// In any order of the points; the plain key integrates over [PA, PB] at once.
TEST_F(SplineKey, ThroughTheDataThenItsIntegral) {
  const std::vector<std::vector<std::string>> orders = {
      {"0", "1", "2"}, {"2", "0", "1"}, {"1", "2", "0"}};
  for (const auto& xs : orders) {
    std::vector<std::string> ys;
    for (const std::string& x : xs) ys.push_back(x == "1" ? "1" : "0");
    SCOPED_TRACE(xs[0] + xs[1] + xs[2]);
    points(xs, ys);
    keys("0 shift A 2 shift B spline");
    wait_for_task();
    EXPECT_EQ(display(), "1.25");
    EXPECT_EQ(form.regX(), 1.25L);
    expect_formula_line_is_the_spline();
    for (L x : {0.0L, 0.25L, 0.5L, 1.0L, 1.5L, 2.0L}) {
      char text[32];
      std::snprintf(text, sizeof text, "%.4Lg", x);
      std::string typed;
      for (char c : std::string(text)) typed += std::string(1, c) + " ";
      EXPECT_NEAR(static_cast<double>(at(typed) - three_points(x)), 0, 1e-18) << text;
    }
  }
}

// F: no integral; the formula works with every key at once: f, f' = 1.5 - 1.5x^2 and
// f'' = -3x on [0, 1] (numeric derivatives of the spline), a scan, an integral, and any
// formula that calls splain.
TEST_F(SplineKey, TheFormulaIsUsedAtOnce) {
  define("x^2");
  points({"0", "1", "2"}, {"0", "1", "0"});
  keys("shift spline");
  EXPECT_FALSE(form.workerBusy());
  expect_formula_line_is_the_spline();
  EXPECT_NEAR(static_cast<double>(at(". 5") - 0.6875L), 0, 1e-18);
  EXPECT_NEAR(static_cast<double>(at(". 5", 1) - 1.125L), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(at(". 5", 2) - -1.5L), 0, 1e-5);
  // The roots 0 and 2 (the first and last cubics go on beyond the knots).
  keys("AC . 5 +/- shift A 2 . 5 shift B shift 9");
  wait_for_task();
  ASSERT_EQ(form.xsList().count(), 2);
  std::vector<L> roots(form.xsList().values().begin(), form.xsList().values().end());
  std::sort(roots.begin(), roots.end());
  EXPECT_NEAR(static_cast<double>(roots[0]), 0, 1e-10);
  EXPECT_NEAR(static_cast<double>(roots[1] - 2), 0, 1e-10);
  keys("AC 0 shift A 2 shift B int1");
  wait_for_task();
  EXPECT_NEAR(static_cast<double>(form.regX() - 1.25L), 0, 1e-18);
  define("2*spl3(x)+splain3(x/2)");
  EXPECT_NEAR(static_cast<double>(at(". 5") - (2 * 0.6875L + three_points(0.25L))), 0, 1e-18);
}

// H: f sampled at K + 1 points of [PA, PB] (K = trunc(PE) when PE >= 1, else 100).
TEST_F(SplineKey, ASampledFormula) {
  const struct {
    const char* pe;
    L tolerance;
  } cases[] = {
      {"1 0 0 0", 1e-12L},  // 1000 intervals of pi/1000
      {"0", 1e-8L},         // 100
      {". 5", 1e-8L},       // 100: PE below 1 is no count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pe);
    keys("AC");
    define("sin(x)");
    keys(std::string(c.pe) + " shift E shift 1/x shift B 0 shift A");
    form.cells().x = 3.25L;
    keys("shift shift spline");
    EXPECT_EQ(form.cells().x, 3.25L);  // x put back
    expect_formula_line_is_the_spline();
    for (const char* x : {". 3", "1 . 7", "3"}) {
      const L v = at(x);
      EXPECT_NEAR(static_cast<double>(v - std::sin(form.cells().x)), 0, static_cast<double>(c.tolerance)) << x;
    }
  }
  // Two intervals: the spline through (0, 0), (1, 1), (2, 0) sampled from a formula.
  define("1-abs(x-1)");
  keys("2 shift E 0 shift A 2 shift B shift shift spline");
  EXPECT_NEAR(static_cast<double>(at(". 5") - 0.6875L), 0, 1e-18);
}

// What cannot be a spline: "ERROR"; the formula and the spline there were stay.
TEST_F(SplineKey, AFailureKeepsTheFormulaAndTheSpline) {
  const struct {
    const char* name;
    std::vector<std::string> xs, ys;
    const char* keys;
  } cases[] = {
      {"counts differ", {"0", "1", "2"}, {"0", "1"}, "spline"},
      {"equal abscissas", {"0", "1", "1"}, {"0", "1", "2"}, "shift spline"},
      {"one point", {"5"}, {"1"}, "spline"},
      {"no points", {}, {}, "shift spline"},
      {"PA = PB", {}, {}, "1 shift A 1 shift B shift shift spline"},
      {"too many intervals", {}, {}, "2 DMS 6 shift E shift shift spline"},
      {"a fault while sampling", {}, {}, "2 shift E 0 shift A 4 shift B shift shift spline"},
  };
  points({"0", "1", "2"}, {"0", "1", "0"});
  keys("shift spline");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keys("AC 0 shift E");
    define("1/(x-2)");
    points(c.xs, c.ys);
    keys(c.keys);
    EXPECT_FALSE(form.workerBusy());
    EXPECT_EQ(display(), "ERROR");
    EXPECT_EQ(form.formulaText(), "1/(x-2)");
    EXPECT_EQ(form.fList()[0], "1/(x-2)");
    keys("AC");
    define("splain(x)");
    EXPECT_NEAR(static_cast<double>(at(". 5") - 0.6875L), 0, 1e-18);  // the spline there was
  }
}

TEST_F(SplineKey, WithoutASplineTheFunctionFaults) {
  define("splain(x)");
  keys("1 fx");
  EXPECT_EQ(display(), "ERROR");
}

// All clear during the integral: nothing of it shows, and the spline the key built stays.
TEST_F(SplineKey, AnAbandonedIntegralLeavesTheSpline) {
  std::vector<std::string> xs, ys;
  for (int i = 0; i < 1000; ++i) {
    std::string typed;
    for (char c : std::to_string(i)) typed += std::string(1, c) + " ";
    xs.push_back(typed);
    ys.push_back(i % 2 == 0 ? "0" : "1");
  }
  points(xs, ys);
  keys("1 DMS 6 shift E 0 shift A 9 9 9 shift B spline");
  EXPECT_TRUE(form.workerBusy());
  keys("AC");
  EXPECT_FALSE(form.workerBusy());
  EXPECT_EQ(display(), " 0.");
  keys("0 shift E");
  EXPECT_NEAR(static_cast<double>(at("1")), 1, 1e-18);
  EXPECT_NEAR(static_cast<double>(at("2")), 0, 1e-18);
}

}  // namespace
}  // namespace kvtf::testing
