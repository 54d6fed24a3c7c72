// The linear-system key opens its windows through the host: plain the linear-system
// window, F the matrix calculator; closing the linear-system window copies the kept roots
// into Xs and Ys with their counts, labels and engine copies.
#include <string>
#include <vector>

#include "calc/linear_system_window.h"
#include "calc/matrix_calculator.h"
#include "tests/calc/matrix_windows_fixture.h"

namespace kvtf::testing {
namespace {

class WindowKeys : public CalcTest {
 protected:
  // While the window is open: its model solves `text` and checks the boxes.
  void solve_in_window(const std::string& text, bool to_xs, bool to_ys) {
    host.on_open_window = [=, this](std::string_view name) {
      ASSERT_EQ(name, "lse");
      TFLSE* w = form.linearSystemWindow();
      ASSERT_TRUE(w);
      if (!text.empty()) {
        w->setMA(text);
        w->press("Solve");
      }
      w->setRootsToXs(to_xs);
      w->setRootsToYs(to_ys);
    };
  }

  LinearMethodRestored restored_;
};

TEST_F(WindowKeys, KeysOpenTheirWindows) {
  struct Row {
    const char* keys;
    std::vector<std::string> windows;
  };
  const Row rows[] = {
      {"lse", {"lse"}},
      {"shift lse", {"matrix"}},
      {"shift shift lse", {}},          // H has no meaning
      {"8 / 0 = lse", {}},              // the error state
      {"EF lse", {}},                   // formula-line mode appends y'
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.keys);
    keys("AC");
    if (form.formulaMode()) keys("EF");
    host.windows.clear();
    keys(r.keys);
    EXPECT_EQ(host.windows, r.windows);
  }
  EXPECT_EQ(form.formulaText(), "y'");
}

TEST_F(WindowKeys, ShiftReturnsAfterTheMatrixCalculator) {
  bool open = false;
  host.on_open_window = [&](std::string_view) {
    open = form.matrixCalculator() != nullptr;
    EXPECT_EQ(form.linearSystemWindow(), nullptr);
  };
  keys("shift lse");
  EXPECT_TRUE(open);
  EXPECT_EQ(form.matrixCalculator(), nullptr);  // made for one opening
  EXPECT_EQ(form.shiftState(), " ");
  EXPECT_EQ(field(PanelControl::StFH), " ");
}

TEST_F(WindowKeys, ClosingCopiesTheRootsIntoXs) {
  solve_in_window("1 1 1 = 6\n0 2 5 = -4\n2 5 -1 = 27", true, false);
  keys("lse");
  ASSERT_EQ(form.xsList().count(), 3);
  EXPECT_EQ(form.xsList()[0], 5);
  EXPECT_NEAR(form.xsList()[1], 3, 1e-17L);
  EXPECT_NEAR(form.xsList()[2], -2, 1e-17L);
  EXPECT_EQ(form.xsList().cursor(), 2);
  EXPECT_EQ(field(PanelControl::StS), "Xs:3");
  EXPECT_TRUE(form.ysList().empty());
  EXPECT_TRUE(engine_copies_match());
}

// The roots of an earlier opening still go to Ys when a later one closes with the box
// checked; both boxes fill both lists.
TEST_F(WindowKeys, KeptRootsGoToYsFromALaterOpening) {
  solve_in_window("2 0 = 1\n0 4 = 1", false, false);
  keys("lse");
  EXPECT_TRUE(form.xsList().empty() && form.ysList().empty());
  solve_in_window("", false, true);
  keys("lse");
  EXPECT_EQ(form.ysList().values().size(), 2u);
  EXPECT_EQ(form.ysList()[1], 0.25L);
  EXPECT_EQ(field(PanelControl::StSy), "Ys:2");
  solve_in_window("", true, true);
  keys("YsC lse");
  EXPECT_EQ(form.xsList().count(), 2);
  EXPECT_EQ(form.ysList().count(), 2);
  EXPECT_TRUE(engine_copies_match());
}

// A failed solve keeps no roots: the lists stay as they were.
TEST_F(WindowKeys, FailedSolveCopiesNothing) {
  keys("7 XsE");
  solve_in_window("1 2 = 3\n2 4 = 6", true, true);
  keys("lse");
  EXPECT_EQ(host.messages, std::vector<std::string>{"Singular matrix"});
  EXPECT_EQ(form.xsList().count(), 1);
  EXPECT_EQ(form.xsList()[0], 7);
  EXPECT_TRUE(form.ysList().empty());
}

// 1001 roots: the lists take the first 1000, and the user is told.
TEST_F(WindowKeys, AtMostAThousandRootsAreCopied) {
  const int n = 1001;
  std::string text;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) text += i == j ? "1 " : "0 ";
    text += std::to_string(i) + "\n";
  }
  solve_in_window(text, true, false);
  keys("lse");
  EXPECT_EQ(host.messages, std::vector<std::string>{"Only the first 1000 roots are copied"});
  ASSERT_EQ(form.xsList().count(), 1000);
  EXPECT_EQ(form.xsList()[999], 999);
  EXPECT_EQ(field(PanelControl::StS), "Xs:1000");
  EXPECT_TRUE(engine_copies_match());
}

}  // namespace
}  // namespace kvtf::testing
