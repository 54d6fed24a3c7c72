// The root-scan keys as a user presses them (F with 9, +, -, 4, 5, 6): the points land in
// Xs with its count, cursor and "Xs:" label, 0 in the display; "ERROR" for no point or too
// many, with Xs as it was. References are closed forms (multiples of pi).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;

class ScanTasks : public CalcTest {
 protected:
  // Presses the keys, waits for the task; the points found, or nothing on "ERROR".
  std::vector<L> run(const std::string& formula, const std::string& key_sequence) {
    keys("AC");
    define(formula);
    keys(key_sequence);
    wait_for_task();
    EXPECT_FALSE(form.workerBusy());
    if (display() == "ERROR") return {};
    const auto values = form.xsList().values();
    return {values.begin(), values.end()};
  }
  // The points are in the order found, which is not always ascending.
  static std::vector<L> sorted(std::vector<L> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // Xs holds three odd values, to see that a failed scan leaves them.
  void fill_xs() {
    keys("AC 7 XsC XsE 8 XsE 9 XsE AC");
    ASSERT_EQ(form.xsList().count(), 3);
  }
};

struct ScanCase {
  const char* name;
  const char* formula;
  const char* keys;  // bounds, then the key
  std::vector<L> want;
};

TEST_F(ScanTasks, PointsReachXsInTheOrderFound) {
  const ScanCase cases[] = {
      {"roots", "sin(x)", "0 shift A 1 0 shift B shift 9", {0, kPi, 2 * kPi, 3 * kPi}},
      {"roots, bounds reversed", "sin(x)", "1 0 shift A 0 shift B shift 9", {0, kPi, 2 * kPi, 3 * kPi}},
      {"stationary points", "sin(x)", "0 shift A 1 0 shift B shift +", {kPi / 2, 3 * kPi / 2, 5 * kPi / 2}},
      {"maxima", "sin(x)", "0 shift A 1 0 shift B shift 6", {kPi / 2, 5 * kPi / 2}},
      {"minima", "sin(x)", "0 shift A 1 0 shift B shift -", {3 * kPi / 2}},
      {"poles", "1/(x-1)", "0 shift A 2 shift B shift 4", {1}},
      {"poles of tg", "tg(x)", "0 . 5 shift A 5 shift B shift 4", {kPi / 2, 3 * kPi / 2}},
      {"infinite derivative", "1/(x-1)", "0 shift A 2 shift B shift 5", {1}},
      // The double root of x^2 at the start of the only cell: f and f' are 0 there.
      {"exact root at the start", "x^2", "0 shift A 0 . 0 1 5 shift B shift 9", {0}},
      // PF = -0.05 makes the step 0.05: the cells start at 0, 0.05, ...
      {"step from PF", "x-0.05", "0 shift A 1 shift B 0 . 0 5 +/- shift F shift 9", {0.05L}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    fill_xs();
    const std::vector<L> found = run(c.formula, c.keys);
    const std::vector<L> got = sorted(found);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(static_cast<double>(got[i] - c.want[i]), 0, 1e-10) << i;
    EXPECT_EQ(field(PanelControl::StS), "Xs:" + std::to_string(c.want.size()));
    EXPECT_EQ(display(), "0.");
    EXPECT_EQ(form.regX(), 0);
    EXPECT_EQ(form.cells().x, 0);
    EXPECT_TRUE(engine_copies_match());
    // The cursor is at the start: the first recall shows Xs[0].
    keys("XsR");
    EXPECT_EQ(form.regX(), found.front());
  }
}

// No point, a step longer than the interval, no sign of the right curvature, 999 roots:
// "ERROR", and Xs keeps what it held.
TEST_F(ScanTasks, NoPointOrTooManyIsAnError) {
  const ScanCase cases[] = {
      {"no root", "x^2+1", "0 shift A 1 0 shift B shift 9", {}},
      {"interval shorter than a step", "x", "0 shift A 0 . 0 0 5 shift B shift 9", {}},
      {"no maximum", "x^2", "0 - 1 = shift A 1 shift B shift 6", {}},
      {"no minimum", "-x^2", "0 - 1 = shift A 1 shift B shift -", {}},
      {"no pole", "x^2", "0 - 1 = shift A 1 shift B shift 4", {}},
      // 999 roots pi..999*pi: the list with its element 0 holds 1000.
      {"999 roots", "sin(x)", "0 . 5 shift A 3 1 3 9 shift B 0 . 1 shift F shift 9", {}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    fill_xs();
    run(c.formula, c.keys);
    EXPECT_EQ(display(), "ERROR");
    ASSERT_EQ(form.xsList().count(), 3);
    EXPECT_EQ(form.xsList()[0], 7);
    EXPECT_TRUE(engine_copies_match());
  }
}

TEST_F(ScanTasks, NineHundredNinetyEightRootsStillFit) {
  const std::vector<L> got = sorted(run("sin(x)", "0 . 5 shift A 3 1 3 6 . 5 shift B 0 . 1 shift F shift 9"));
  ASSERT_EQ(got.size(), 998u);
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_NEAR(static_cast<double>(got[i] - static_cast<L>(i + 1) * kPi), 0, 1e-9) << i;
}

// Each key compiles its formulas again after the formula changed: the second scan sees
// the new formula through every slot (f', f'' and f''' for the stationary points, 1/f and
// its derivatives for the poles).
TEST_F(ScanTasks, ANewFormulaIsScannedWithItsOwnDerivatives) {
  const struct {
    const char* key;
    const char* first;
    const char* second;
    std::vector<L> want;
  } cases[] = {
      {"shift 9", "sin(x)", "cos(x)", {kPi / 2, 3 * kPi / 2}},
      {"shift +", "sin(x)", "cos(x)", {kPi}},
      {"shift 4", "1/(x-1)", "1/(x-2)", {2}},
      {"shift 5", "1/(x-1)", "1/(x-2)", {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    run(c.first, std::string("1 shift A 6 shift B ") + c.key);
    const std::vector<L> got = sorted(run(c.second, std::string("1 shift A 6 shift B ") + c.key));
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(static_cast<double>(got[i] - c.want[i]), 0, 1e-10);
  }
}

}  // namespace
}  // namespace kvtf::testing
