// The linear-system window's model: solving by both methods, the determinant, input errors
// and singular matrices that leave nothing behind, the kept roots, "Paste A" at the caret,
// the method buttons and the help window.
#include <string>
#include <vector>

#include "calc/linear_system_window.h"
#include "tests/calc/matrix_windows_fixture.h"

namespace kvtf::testing {
namespace {

constexpr const char* kInput = "Error at input of matrix";
constexpr const char* kSingular = "Singular matrix";

class LinearSystemWindow : public ::testing::Test {
 protected:
  LinearMethodRestored restored_;
  RecordingHost host_;
  std::vector<long double> kept_;
};

struct Solved {
  const char* text;
  const char* roots;
  const char* determinant;
};

TEST_F(LinearSystemWindow, SolvesByBothMethods) {
  const Solved rows[] = {
      {"2 3 = 5\n1 -1 = 0", "1\n1", "-5"},
      {"2;3;5\n1;-1;0", "1\n1", "-5"},
      {"0 1 = 3\n1 0 = 4", "4\n3", "-1"},  // a row exchange
      {"2 3 = 5\n1 -1 = 0\n\n \n", "1\n1", "-5"},
      {"4 = 2", "0.5", "4"},
      {"1e-20 1 = 1\n1 1 = 2", "1\n1", "-1"},
      {"1 1 1 = 6\n0 2 5 = -4\n2 5 -1 = 27", "5\n3\n-2", "-21"},
  };
  for (bool jordan : {false, true}) {
    TFLSE w(host_, kept_);
    w.press(jordan ? "JORDAN" : "GAUSS");
    for (const Solved& r : rows) {
      SCOPED_TRACE(std::string(r.text) + (jordan ? " JORDAN" : " GAUSS"));
      w.setMA(r.text);
      w.press("Solve");
      EXPECT_EQ(w.MR(), r.roots);
      EXPECT_EQ(w.L1(), r.determinant);
    }
  }
  EXPECT_TRUE(host_.messages.empty());
}

// A failed solve shows its message and leaves the roots box and the determinant empty; the
// roots of the solve before are no longer kept.
TEST_F(LinearSystemWindow, FailedSolveKeepsNothing) {
  struct Failed {
    const char* text;
    const char* message;
  };
  const Failed rows[] = {
      {"2 3 = 5\n\n1 -1 = 0", kInput},   // a blank line between rows
      {"\n2 3 = 5\n1 -1 = 0", kInput},   // a blank first line
      {"1 2 3\n4 5", kInput},            // rows of different lengths
      {"1 2\n3 4", kInput},              // not square
      {"", kInput},
      {"1 2 = 3\n2 4 = 6", kSingular},
      {"0 0 = 1\n0 0 = 1", kSingular},
  };
  for (const Failed& r : rows) {
    SCOPED_TRACE(r.text);
    host_.messages.clear();
    TFLSE w(host_, kept_);
    w.setMA("2 3 = 5\n1 -1 = 0");
    w.press("Solve");
    ASSERT_EQ(kept_, (std::vector<long double>{1, 1}));
    w.setMA(r.text);
    w.press("Solve");
    EXPECT_EQ(host_.messages, std::vector<std::string>{r.message});
    EXPECT_EQ(w.MR(), "");
    EXPECT_EQ(w.L1(), "");
    EXPECT_TRUE(kept_.empty());
    EXPECT_EQ(w.MA(), r.text);  // the user's text stays
  }
  EXPECT_EQ(host_.beeps, static_cast<int>(std::size(rows)));
}

TEST_F(LinearSystemWindow, RootsOutliveTheWindow) {
  {
    TFLSE w(host_, kept_);
    w.setMA("1 0 0 = 7\n0 2 0 = 8\n0 0 4 = 9");
    w.press("Solve");
  }
  EXPECT_EQ(kept_, (std::vector<long double>{7, 4, 2.25L}));
  TFLSE again(host_, kept_);  // a new opening shows nothing but keeps them
  EXPECT_EQ(again.MR(), "");
  EXPECT_EQ(kept_.size(), 3u);
}

TEST_F(LinearSystemWindow, MethodButtonsSetTheSolversParameter) {
  TMathLib::SetParameter(MathParam::LinearMethod, MathParam::GaussJordan);
  TFLSE w(host_, kept_);
  EXPECT_EQ(w.method(), TFLSE::Method::Gauss);
  EXPECT_EQ(TMathLib::Parameter(MathParam::LinearMethod), MathParam::GaussBackSubstitution);
  w.press("JORDAN");
  EXPECT_EQ(w.method(), TFLSE::Method::Jordan);
  EXPECT_EQ(TMathLib::Parameter(MathParam::LinearMethod), MathParam::GaussJordan);
  w.press("GAUSS");
  EXPECT_EQ(TMathLib::Parameter(MathParam::LinearMethod), MathParam::GaussBackSubstitution);
}

TEST_F(LinearSystemWindow, PasteInsertsTheClipboardAtTheCaret) {
  TFLSE w(host_, kept_);
  w.setMA("1 2 = 3\n");
  w.setCaret(w.MA().size());
  w.press("Paste A");  // an empty clipboard pastes nothing
  EXPECT_EQ(w.MA(), "1 2 = 3\n");
  host_.clipboard = "4 5 = 6\r\n";
  w.press("Paste A");
  EXPECT_EQ(w.MA(), "1 2 = 3\n4 5 = 6\n");
  EXPECT_EQ(w.caret(), w.MA().size());
  w.setCaret(0);
  host_.clipboard = "x";
  w.press("Paste A");
  EXPECT_EQ(w.MA(), "x1 2 = 3\n4 5 = 6\n");
  w.setCaret(1000);  // past the end: at the end
  EXPECT_EQ(w.caret(), w.MA().size());
}

TEST_F(LinearSystemWindow, HelpAndClose) {
  TFLSE w(host_, kept_);
  w.press("Help");
  EXPECT_EQ(host_.windows, std::vector<std::string>{"lse-help"});
  w.press("Close");
  EXPECT_TRUE(w.closeRequested());
}

}  // namespace
}  // namespace kvtf::testing
