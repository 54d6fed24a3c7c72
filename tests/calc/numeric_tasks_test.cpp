// The integral keys as a user presses them: a task starts on the worker, the display says
// "CALCULATION", the result (or "ERROR") arrives as posted work; all clear abandons a task
// so that nothing of it ever shows; keys do nothing while it runs.
#include "tests/calc/calc_fixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "numeric/math_lib.h"

namespace kvtf::testing {
namespace {

using namespace std::chrono_literals;

class NumericTasks : public CalcTest {
 protected:
  // Builds the function list F[0] = formula, F[1..] = `entries`, leaving the formula line.
  void function_list(const std::string& formula, const std::vector<std::string>& entries) {
    kbd("F1");
    keys("XsC");  // an empty list first
    kbd("Esc");
    type(formula);
    keys("XsE");
    for (const std::string& e : entries) {
      kbd("Esc");
      type(e);
      keys("XsE");
    }
    kbd("Esc");
    type(formula);
    kbd("Enter");
  }
  // Starts a task that runs for minutes unless stopped.
  void start_long_task() {
    define("sin(x)*cos(y)*exp(z)");
    keys("0 shift A 1 shift B 0 shift C 1 shift D 0 shift F 1 shift G int3");
    ASSERT_TRUE(form.workerBusy());
  }
};

struct TaskCase {
  const char* formula;
  const char* keys;  // parameters, then the task key
  long double want;  // NaN: "ERROR"
};

TEST_F(NumericTasks, ResultsReachTheDisplayAndTheOperand) {
  const long double error = std::nanl("");
  const TaskCase cases[] = {
      {"x^2", "0 shift A 1 shift B int1", 1.0L / 3},
      {"x^2", "1 shift A 0 shift B int1", -1.0L / 3},  // reversed bounds negate
      {"x*y", "0 shift A 1 shift B 0 shift C 2 shift D int2", 1},
      {"x*y*z", "0 shift A 1 shift B 0 shift C 1 shift D 0 shift F 2 shift G 1 shift E int3", 0.5L},
      {"n", "1 shift A 1 0 shift B shift shift int1", 55},
      {"n", "5 . 9 shift A 1 . 2 shift B shift shift int1", 0},  // bounds 5 and 1: nothing
      {"n*k", "1 shift A 3 shift B 1 shift C 2 shift D shift shift int2", 18},
      {"n+k+m", "1 shift A 2 shift B 1 shift C 2 shift D 1 shift F 2 shift G shift shift int3", 36},
      // Bounds that cannot be loop bounds, and a panel count beyond the limit.
      {"n", "1 DMS 2 0 shift A 1 shift B shift shift int1", error},
      {"n", "1 shift A 1 DMS 1 0 shift B shift shift int1", error},
      {"x", "0 shift A 1 shift B 5 DMS 6 shift E int1", error},
      // A term that faults ends the task with "ERROR", in the triple sum as well.
      {"1/(n-2)", "1 shift A 3 shift B shift shift int1", error},
      {"1/(m-2)", "1 shift A 1 shift B 1 shift C 1 shift D 1 shift F 3 shift G shift shift int3", error},
      // No Xs: no dimensions for the n-dimensional integral.
      {"y1", "intn", error},
  };
  for (const TaskCase& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " | " + c.keys);
    keys("AC");
    define(c.formula);
    keys(c.keys);
    wait_for_task();
    ASSERT_FALSE(form.workerBusy());
    if (std::isnan(c.want)) {
      EXPECT_EQ(display(), "ERROR");
    } else {
      EXPECT_NEAR(form.regX(), c.want, 1e-18L * std::max(1.0L, std::fabs(c.want)));
      EXPECT_EQ(form.cells().x, form.regX());  // x holds the result, as the display does
      EXPECT_EQ(form.panel()[PanelControl::StV].colour, PanelColour::Aqua);
    }
    EXPECT_EQ(field(PanelControl::STFunc), "  ");
  }
}

TEST_F(NumericTasks, TheResultReplacesTheCurrentOperand) {
  define("x^2");
  keys("0 shift A 3 shift B 1 + int1");  // the task's result is the second operand
  wait_for_task();
  keys("=");
  EXPECT_EQ(display(), "10.");
  // The history has the task with its formula and its value, and the sum it took part in.
  const auto& entries = form.history().entries();
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2].text, "INTEGRAL1 of x^2");
  EXPECT_NEAR(static_cast<double>(entries[entries.size() - 2].value), 9, 1e-15);
  EXPECT_EQ(entries.back().text, "1 + 9 =");
  EXPECT_NEAR(static_cast<double>(entries.back().value), 10, 1e-15);
}

TEST_F(NumericTasks, VariablesKeepTheirValues) {
  define("n+k+m+z");
  FormulaCells& c = form.cells();
  c.n = 7, c.k = 8, c.m = 9, c.z = 2.5L, c.ys[0] = Extended10(4.0L), c.ns[0] = 6;
  keys("1 shift A 2 shift B 1 shift C 2 shift D 1 shift F 2 shift G 1 shift E shift shift int3");
  wait_for_task();
  keys("0 shift A 1 shift B int3");
  wait_for_task();
  EXPECT_EQ(c.n, 7);
  EXPECT_EQ(c.k, 8);
  EXPECT_EQ(c.m, 9);
  EXPECT_EQ(c.z, 2.5L);
  EXPECT_EQ(static_cast<long double>(c.ys[0]), 4.0L);
  EXPECT_EQ(c.ns[0], 6);
}

TEST_F(NumericTasks, NestedSumsAndProductsTakeNumberOrFormulaBounds) {
  const struct {
    const char* formula;
    std::vector<std::string> bounds;
    const char* key;
    long double want;
  } cases[] = {
      {"n1", {"1", "5"}, "shift shift intn", 15},
      {"n1", {"1,0", "5.9"}, "shift shift intn", 15},  // "," and "." both read; truncated
      {"n1*n2", {"1", "2", "1", "3"}, "shift shift intn", 18},
      {"n1", {"1", "4"}, "shift shift intnf", 24},
      {"n1", {"5", "1"}, "shift shift intn", 0},   // empty: a sum of nothing
      {"n1", {"5", "1"}, "shift shift intnf", 1},  // and a product of nothing
      {"n1", {"1", "2+1"}, "shift shift intn", 6},  // formula bounds
      {"n1*n2", {"1", "2", "1", "n1"}, "shift shift intn", 1 + 2 * (1 + 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bounds.back());
    keys("AC");
    function_list(c.formula, c.bounds);
    ASSERT_EQ(form.fList().count(), static_cast<int>(c.bounds.size()) + 1);
    keys(c.key);
    wait_for_task();
    EXPECT_EQ(form.regX(), c.want);
  }
}

TEST_F(NumericTasks, BoundTextsThatAreNotNumbersAreFormulas) {
  // "nan", "inf", hexadecimal and "12abc" are no numbers: the bounds compile as formulas,
  // and these do not compile.
  for (const char* bad : {"nan", "inf", "0x10", "12abc"}) {
    keys("AC");
    function_list("n1", {"1", bad});
    keys("shift shift intn");
    wait_for_task();
    EXPECT_EQ(display(), "TRANSLATION ERROR") << bad;
    EXPECT_FALSE(form.workerBusy());
  }
}

TEST_F(NumericTasks, AllClearAbandonsATaskAndNothingOfItShows) {
  start_long_task();
  EXPECT_EQ(display(), "CALCULATION");
  std::this_thread::sleep_for(100ms);
  keys("AC");
  EXPECT_FALSE(form.workerBusy());  // the worker has ended when all clear returns
  EXPECT_EQ(display(), " 0.");
  std::this_thread::sleep_for(100ms);
  host.queue.run_pending();
  EXPECT_EQ(display(), " 0.");
  EXPECT_EQ(form.regX(), 0);
}

TEST_F(NumericTasks, AThousandStartsAndCancels) {
  for (int i = 0; i < 1000; ++i) {
    start_long_task();
    keys("AC");
    ASSERT_FALSE(form.workerBusy());
  }
  host.queue.run_pending();
  EXPECT_EQ(display(), " 0.");
  // The engine is fine after it: a short task still completes.
  keys("0 shift A 1 shift B 0 shift C 1 shift D 0 shift F 1 shift G 1 shift E int3");
  wait_for_task();
  EXPECT_NEAR(form.regX(), (1 - std::cos(1.0L)) * std::sin(1.0L) * (std::exp(1.0L) - 1), 1e-15L);
}

TEST_F(NumericTasks, KeysDoNothingWhileATaskRuns) {
  start_long_task();
  const long double pa = form.parameter(0);
  keys("5 shift B 7 + EF XsE int1 DRG");
  kbd("F1");
  type("x+1");
  EXPECT_EQ(display(), "CALCULATION");
  EXPECT_EQ(form.parameter(1), 1);
  EXPECT_EQ(form.parameter(0), pa);
  EXPECT_TRUE(form.xsList().empty());
  EXPECT_EQ(form.formulaText(), "sin(x)*cos(y)*exp(z)");
  EXPECT_FALSE(form.formulaMode());
  keys("AC");
}

TEST_F(NumericTasks, TheClockShowsProgress) {
  start_long_task();
  std::this_thread::sleep_for(200ms);
  form.on_t1(12, 0);
  const std::string shown = field(PanelControl::STFunc);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), '%');
  EXPECT_EQ(form.panel()[PanelControl::STFunc].colour, PanelColour::Aqua);
  keys("AC");
  EXPECT_EQ(field(PanelControl::STFunc), "  ");
}

TEST_F(NumericTasks, StoringAParameterBlinksTheDisplay) {
  form.press(KeyId::D5);
  form.press(KeyId::Shift);
  form.press(KeyId::MemA);
  EXPECT_EQ(form.panel()[PanelControl::StV].colour, PanelColour::Black);
  host.queue.run_pending();  // the 70 ms timer
  EXPECT_EQ(form.panel()[PanelControl::StV].colour, PanelColour::Aqua);
  EXPECT_EQ(form.parameter(0), 5);
}

TEST_F(NumericTasks, WithoutAFormulaNoTaskStarts) {
  keys("0 shift A 1 shift B int1");
  EXPECT_FALSE(form.workerBusy());
  EXPECT_EQ(form.shiftState(), " ");
}

}  // namespace
}  // namespace kvtf::testing
