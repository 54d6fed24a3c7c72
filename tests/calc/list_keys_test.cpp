// The left block of keys through the keypad: memory M, the Xs and Ys lists (enter,
// recall, exchange, clear entry, clear, XsYs), the statistics of sigma mode, and the
// engine copies of the lists after every change.
#include "tests/calc/calc_fixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace kvtf::testing {
namespace {

using Values = std::vector<long double>;

Values values(const BrowsedList<long double>& list) { return {list.values().begin(), list.values().end()}; }

// "1001" -> "1 0 0 1"
std::string spaced(int n) {
  std::string out;
  for (char c : std::to_string(n)) out += std::string(out.empty() ? "" : " ") + c;
  return out;
}

class ListKeys : public CalcTest {
 protected:
  void SetUp() override { ASSERT_TRUE(engine_copies_match()); }  // empty lists: one 0
};

TEST_F(ListKeys, EditingTheLists) {
  const struct {
    const char* keys;
    Values xs, ys;
    const char *sts, *stsy;
  } cases[] = {
      {"2 XsE 4 XsE 9 XsE", {2, 4, 9}, {}, "Xs:2", "   "},
      {"2 XsE 4 XsE 9 XsE XsR XsR CE", {2, 9}, {}, "Xs:2", "   "},
      // Typing keeps the recalled element selected; enter overwrites it, then appends.
      {"2 XsE 4 XsE 9 XsE XsR XsR 7 XsE", {2, 7, 9}, {}, "Xs:1", "   "},
      {"2 XsE 4 XsE 9 XsE XsR XsR 7 XsE 5 XsE", {2, 7, 9, 5}, {}, "Xs:3", "   "},
      {"2 XsE 4 XsE 9 XsE XsR XsR + 3 = XsE", {2, 7, 9}, {}, "Xs:1", "   "},
      {"2 XsE 4 XsE XsR 7 XsX", {2, 7}, {}, "Xs:1", "   "},
      {"2 XsE 4 XsE 7 XsX", {2, 4}, {}, "Xs:1", "   "},           // nothing recalled
      {"2 XsE 4 XsE XsR 7 XsX 8 XsX", {2, 7}, {}, "Xs:1", "   "},  // exchange ends browsing
      {"2 XsE 4 XsE XsR CE CE", {2}, {}, "Xs:1", "   "},
      {"2 XsE XsR CE", {}, {}, "   ", "   "},
      {"2 XsE 4 XsE XsR AC CE", {2, 4}, {}, "Xs:2", "   "},        // all clear ends browsing
      {"2 XsE 4 XsE XsR AC 7 XsE", {2, 4, 7}, {}, "Xs:2", "   "},
      {"2 XsE 4 XsE XsC", {}, {}, "  ", "   "},
      {"2 XsE 4 XsE XsR XsC 5 XsE CE", {5}, {}, "Xs:0", "   "},
      {"5 XsR XsX CE", {}, {}, "   ", "   "},                        // empty list: no effect
      {"1 YsE 2 YsE YsR 5 YsE", {}, {1, 5}, "   ", "Ys:1"},
      {"1 YsE 2 YsE YsR 5 YsX", {}, {1, 5}, "   ", "Ys:1"},
      {"1 YsE 2 YsE YsC", {}, {}, "   ", "  "},
      {"2 XsE 4 XsE 1 YsE 3 YsE XsR YsR CE", {2}, {1}, "Xs:1", "Ys:1"},  // both recalled
      {"2 XsE 4 XsE 1 YsE 3 YsE XsR YsR AC", {2, 4}, {1, 3}, "Xs:2", "Ys:2"},
      {"2 XsE 4 XsE XsYs", {}, {2, 4}, "   ", "Ys:2"},
      {"1 YsE XsYs", {1}, {}, "Xs:1", "   "},
      {"2 XsE 4 XsE 1 YsE XsYs", {1}, {2, 4}, "Xs:1", "Ys:2"},
      {"XsYs", {}, {}, "   ", "   "},
      {"2 XsE 4 XsE XsR XsYs 7 YsE", {}, {2, 4, 7}, "   ", "Ys:2"},  // XsYs ends browsing
      {"2 XsE shift XsYs", {2}, {}, "Xs:0", "   "},                   // Ys = f(Xs) needs a formula
      {"1 / 0 = 5 XsE 5 YsE", {}, {}, "   ", "   "},                  // ignored in the error state
  };
  for (const auto& c : cases) {
    keys("AC XsC YsC AC");
    keys(c.keys);
    EXPECT_EQ(values(form.xsList()), c.xs) << c.keys;
    EXPECT_EQ(values(form.ysList()), c.ys) << c.keys;
    EXPECT_EQ(field(PanelControl::StS), c.sts) << c.keys;
    EXPECT_EQ(field(PanelControl::StSy), c.stsy) << c.keys;
    EXPECT_TRUE(engine_copies_match()) << c.keys;
    EXPECT_EQ(form.shiftState(), " ") << c.keys;
  }
}

TEST_F(ListKeys, RecallWalksBackwardsAndWraps) {
  keys("2 XsE 4 XsE 9 XsE");
  const struct {
    const char *display, *sts;
  } walk[] = {{"9.", "Xs:2"}, {"4.", "Xs:1"}, {"2.", "Xs:0"}, {"9.", "Xs:2"}, {"4.", "Xs:1"}};
  for (const auto& step : walk) {
    keys("XsR");
    EXPECT_EQ(display(), step.display);
    EXPECT_EQ(field(PanelControl::StS), step.sts);
    EXPECT_EQ(form.regX(), std::stold(step.display));
  }
  keys("CE");  // removes the 4 just recalled
  EXPECT_EQ(values(form.xsList()), (Values{2, 9}));
  EXPECT_EQ(display(), " 0.");
  keys("XsR");  // the walk goes on below the removed element
  EXPECT_EQ(display(), "2.");
}

TEST_F(ListKeys, RecalledValuesAreOperands) {
  const struct {
    const char *keys, *display;
  } cases[] = {
      {"XsR + 1 =", "3."},
      {"3 + XsR =", "5."},
      {"3 * XsR + 1 =", "7."},        // after an operator the recalled value reduces like a typed one
      {"3 + XsR +/- =", "1."},        // and changes sign like one
      {"3 + XsR 5 =", "8."},          // digits begin a new operand
      {"3 + XsR . 5 =", "3.5"},
      {"3 * 4 XsR XsX + 1 =", "7."},  // the element exchanged out is an operand too
  };
  for (const auto& c : cases) {
    keys("AC XsC 2 XsE AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

TEST_F(ListKeys, FullListReplacesItsLastElement) {
  for (int i = 1; i <= 1001; ++i) keys(spaced(i) + " XsE");
  ASSERT_EQ(form.xsList().count(), 1000);
  EXPECT_EQ(form.xsList()[998], 999);
  EXPECT_EQ(form.xsList()[999], 1001);
  EXPECT_EQ(field(PanelControl::StS), "Xs:999");
  EXPECT_TRUE(engine_copies_match());
}

TEST_F(ListKeys, StatisticsOfSigmaMode) {
  // Xs = 2 4 9 and Ys = 1 3 2, PA = 1, PB = 5: deviations of Xs from 5 are -3 -1 4, of
  // Ys from 2 are -1 1 0.
  keys("2 XsE 4 XsE 9 XsE 1 YsE 3 YsE 2 YsE 1 shift A 5 shift B sigma");
  const struct {
    const char* key;
    long double value;
    const char* display;
  } cases[] = {
      {"x>M", 9, "9."},
      {"M>x", 2, "2."},
      {"XsE", 5, "5."},
      {"XsR", 72, "72."},
      {"XsX", 2, "2."},
      {"XsC", 2 / std::sqrt(26.0L * 2), "0.27735009811261"},
      {"YsE", 15, "15."},
      {"YsR", 101, "101."},
      {"YsX", std::sqrt(26.0L / 3), "2.94392028877595"},
      {"YsC", std::sqrt(13.0L), "3.60555127546399"},
  };
  for (const auto& c : cases) {
    keys("AC");
    keys(c.key);
    EXPECT_EQ(display(), c.display) << c.key;
    EXPECT_LE(std::fabs(form.regX() - c.value), 1e-18L) << c.key;
  }
  EXPECT_EQ(form.memoryM(), 0);  // x>M and M>x meant the extremes
  EXPECT_EQ(values(form.xsList()), (Values{2, 4, 9}));

  const struct {
    const char *keys, *display;
  } operands[] = {
      {"1 0 + YsE =", "25."},
      {"1 0 * XsE + 1 =", "51."},  // the statistic is an operand the next operator reduces
      {"XsE 3", " 3."},            // typing starts a new number
  };
  for (const auto& c : operands) {
    keys("AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
  }
}

TEST_F(ListKeys, UndefinedStatisticsShowError) {
  const char* cases[] = {
      "sigma XsE",                             // mean of nothing
      "sigma YsX",                             // deviation of nothing
      "5 XsE sigma YsC",                       // sample deviation of one value
      "1 XsE 2 XsE 3 XsE 4 YsE 4 YsE sigma XsC",  // constant Ys
      "sigma XsC",                             // no pairs
  };
  for (const char* c : cases) {
    keys("AC XsC YsC");
    if (form.sigmaMode() == 's') keys("sigma");
    keys(c);
    EXPECT_EQ(display(), "ERROR") << c;
    keys("1 XsE");  // ignored until all clear
    EXPECT_EQ(display(), "ERROR") << c;
  }
}

TEST_F(ListKeys, SortKeysReorderXsAndLeaveTheDisplay) {
  keys("2 XsE 9 XsE 4 XsE XsR 7 sigma M<>x");
  EXPECT_EQ(values(form.xsList()), (Values{2, 4, 9}));
  EXPECT_EQ(display(), " 7.");
  EXPECT_TRUE(engine_copies_match());
  keys("x+M");
  EXPECT_EQ(values(form.xsList()), (Values{9, 4, 2}));
  EXPECT_TRUE(engine_copies_match());
  keys("sigma XsE");  // the sort ended browsing: enter appends
  EXPECT_EQ(values(form.xsList()), (Values{9, 4, 2, 7}));
}

TEST_F(ListKeys, MemoryM) {
  const struct {
    const char* keys;
    const char* display;
    long double m;
    const char* stm;
  } cases[] = {
      {"5 x>M", " 5.", 5, "M"},
      {"5 x>M 3 x+M", " 3.", 8, "M"},
      {"5 x>M 3 x+M AC M>x", "8.", 8, "M"},
      {"5 x>M 3 M<>x", "5.", 3, "M"},
      {"2 x>M 7 M<>x M<>x", "7.", 2, "M"},
      {"5 x>M 5 +/- x+M", "\u20135.", 0, " "},
      {"0 x>M", " 0.", 0, " "},
      {"2 x>M AC 3 * M>x + 1 =", "7.", 2, "M"},  // M>x gives an operand
      {"2 x>M AC 3 + M>x =", "5.", 2, "M"},
      {"2 x>M AC M>x 4", " 4.", 2, "M"},
      {"2 x>M 3 x>M", " 3.", 3, "M"},
  };
  for (const auto& c : cases) {
    keys("AC 0 x>M AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
    EXPECT_EQ(form.memoryM(), c.m) << c.keys;
    EXPECT_EQ(field(PanelControl::StM), c.stm) << c.keys;
  }
}

TEST_F(ListKeys, MemoryKeyAfterAnOperatorRecalls) {
  const struct {
    const char *keys, *display;
    long double a;
  } cases[] = {
      {"3 + A =", "6.", 3},        // empty A takes the value shown, 3
      {"5 A AC 3 + A =", "8.", 5},
      {"5 A AC 3 A", " 3.", 3},    // without an operator the key stores
  };
  for (const auto& c : cases) {
    keys("AC 0 A AC");
    keys(c.keys);
    EXPECT_EQ(display(), c.display) << c.keys;
    EXPECT_EQ(form.memory(0), c.a) << c.keys;
    EXPECT_EQ(form.cells().memory[0], c.a) << c.keys;  // the cell formulas read
  }
}

TEST_F(ListKeys, AllClearKeepsMemoriesParametersAndLists) {
  keys("5 A 6 x>M 7 shift C 8 XsE 9 YsE 1 . 5 YsE AC");
  EXPECT_EQ(form.memory(0), 5);
  EXPECT_EQ(form.memoryM(), 6);
  EXPECT_EQ(form.parameter(2), 7);
  EXPECT_EQ(values(form.xsList()), (Values{8}));
  EXPECT_EQ(values(form.ysList()), (Values{9, 1.5L}));
  EXPECT_EQ(field(PanelControl::StA), "A");
  EXPECT_EQ(field(PanelControl::StM), "M");
  EXPECT_EQ(field(PanelControl::StS), "Xs:1");
  EXPECT_EQ(field(PanelControl::StSy), "Ys:2");
  EXPECT_TRUE(engine_copies_match());
}

TEST_F(ListKeys, RightButtonDoesNotArmTheShift) {
  for (KeyId k = KeyId::XToM; k <= KeyId::XsYs; k = static_cast<KeyId>(static_cast<int>(k) + 1)) {
    form.right_release(k);
    EXPECT_EQ(form.shiftState(), " ") << key_info(k).name;
  }
}

}  // namespace
}  // namespace kvtf::testing
