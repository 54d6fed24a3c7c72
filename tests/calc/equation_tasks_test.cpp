// The differential-equation keys as a user presses them (F with 2, 3 and x): from Xs[0] to
// the current operand, initial values from Ys; the value in the display, or for a system the
// end values in Xs. References are closed forms (e, sin, cos, and the step polynomial of
// y' = y); "ERROR" for what cannot be integrated.
#include <cmath>
#include <string>
#include <vector>

#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {
namespace {

using L = long double;
constexpr L kE = 2.718281828459045235360287471352662498L;

class EquationTasks : public CalcTest {
 protected:
  // Xs := {x0}, Ys := the initial values (each typed as keys).
  void data(const std::string& x0, const std::vector<std::string>& initial) {
    keys("AC XsC YsC");
    if (!x0.empty()) keys(x0 + " XsE");
    for (const std::string& v : initial) keys(v + " YsE");
    keys("AC");
  }
  // F[0] = the formula, F[1..] = the further right-hand sides.
  void function_list(const std::vector<std::string>& texts) {
    kbd("F1");
    keys("XsC");
    for (const std::string& t : texts) {
      kbd("Esc");
      type(t);
      keys("XsE");
    }
    kbd("Esc");
    type(texts.front());
    kbd("Enter");
  }
};

struct EquationCase {
  const char* name;
  const char* formula;
  const char* x0;
  std::vector<std::string> initial;
  const char* keys;  // the end point, then the key
  L want;
  L tolerance;
};

// One step of h for y' = y multiplies by the degree-4 Taylor polynomial of e^h.
L steps_of_exp(L h, int n) { return std::pow(1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24, static_cast<L>(n)); }

TEST_F(EquationTasks, ValuesReachTheDisplay) {
  const EquationCase cases[] = {
      {"y' = y to 1", "y", "0", {"1"}, "1 shift 2", kE, 1e-12L},
      {"backwards", "y", "1", {"1 shift ln"}, "0 shift 2", 1, 1e-12L},
      {"y'' = -y to pi/2", "-y", "0", {"0", "1"}, "shift 1/x / 2 = shift 3", 1, 1e-15L},
      {"y''' = y' to 1", "y1", "0", {"1", "1", "1"}, "1 shift 3", kE, 1e-12L},
      {"order 1 through DIFFEQN", "y", "0", {"1"}, "1 shift 3", kE, 1e-12L},
      // PE = 0.01: a hundred steps of 0.01, each the Taylor polynomial.
      {"step from PE", "y", "0", {"1"}, "0 . 0 1 shift E 1 shift 2", steps_of_exp(0.01L, 100), 1e-17L},
      // Shorter than one step: the initial value.
      {"no step", "y", "0", {"5"}, "0 . 0 0 0 0 1 shift 2", 5, 0},
  };
  for (const EquationCase& c : cases) {
    SCOPED_TRACE(c.name);
    define(c.formula);
    data(c.x0, c.initial);
    keys(c.keys);
    wait_for_task();
    ASSERT_FALSE(form.workerBusy());
    ASSERT_NE(display(), "ERROR");
    EXPECT_LE(std::fabs(form.regX() - c.want), c.tolerance * std::fabs(c.want));
    EXPECT_EQ(form.cells().x, form.regX());
    keys("AC 0 shift E");
  }
}

TEST_F(EquationTasks, ASystemWritesItsEndValuesToXs) {
  function_list({"y2", "-y1"});
  data("0", {"0", "1"});
  keys("shift 1/x / 2 = shift *");
  wait_for_task();
  ASSERT_EQ(form.xsList().count(), 2);
  EXPECT_NEAR(static_cast<double>(form.xsList()[0] - 1), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(form.xsList()[1]), 0, 1e-15);
  EXPECT_EQ(field(PanelControl::StS), "Xs:2");
  EXPECT_EQ(display(), "0.");
  EXPECT_TRUE(engine_copies_match());
  keys("XsR");
  EXPECT_EQ(form.regX(), form.xsList()[0]);  // the cursor at the start
}

TEST_F(EquationTasks, TheUnknownsKeepTheirValues) {
  // (y itself is the other register when a task starts.)
  FormulaCells& c = form.cells();
  c.ys[0] = Extended10(-4.0L), c.ys[1] = Extended10(8.0L);
  define("-y");
  data("0", {"0", "1"});
  keys("1 shift 3");
  wait_for_task();
  function_list({"y2", "-y1"});
  data("0", {"0", "1"});
  keys("1 shift *");
  wait_for_task();
  EXPECT_EQ(static_cast<L>(c.ys[0]), -4.0L);
  EXPECT_EQ(static_cast<L>(c.ys[1]), 8.0L);
}

// Missing data, more unknowns than cells, more steps than the limit, a fault: "ERROR", and
// nothing of a system reaches Xs.
TEST_F(EquationTasks, WhatCannotBeIntegratedIsAnError) {
  const std::vector<std::string> hundred(100, "1");
  const struct {
    const char* name;
    const char* formula;
    const char* x0;
    std::vector<std::string> initial;
    const char* keys;
  } cases[] = {
      {"no Xs", "y", "", {"1"}, "1 shift 2"},
      {"no Ys", "y", "0", {}, "1 shift 2"},
      {"no Ys, order n", "y", "0", {}, "1 shift 3"},
      {"order 100", "y", "0", hundred, "1 shift 3"},
      {"a billion steps", "y", "0", {"1"}, "1 DMS 5 shift 2"},
      {"a fault", "sqrt(0.5-x)", "0", {"1"}, "1 shift 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    define(c.formula);
    data(c.x0, c.initial);
    keys(c.keys);
    wait_for_task();
    EXPECT_FALSE(form.workerBusy());
    EXPECT_EQ(display(), "ERROR");
    keys("AC");
  }
}

TEST_F(EquationTasks, ASystemNeedsAnInitialValueForEveryEquation) {
  function_list({"y2", "-y1", "y3"});
  data("0", {"0", "1"});
  keys("1 shift *");
  wait_for_task();
  EXPECT_EQ(display(), "ERROR");
  EXPECT_EQ(form.xsList().count(), 1);
  EXPECT_EQ(form.xsList()[0], 0);
}

TEST_F(EquationTasks, ARightHandSideThatDoesNotCompileIsATranslationError) {
  function_list({"y2", "-y1+"});
  data("0", {"0", "1"});
  keys("1 shift *");
  EXPECT_FALSE(form.workerBusy());
  EXPECT_EQ(display(), "TRANSLATION ERROR");
  EXPECT_EQ(form.xsList().count(), 1);
}

}  // namespace
}  // namespace kvtf::testing
