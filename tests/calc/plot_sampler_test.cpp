// The plot's sampler over compiled formulas: chords within half a pixel of the curve, gaps
// where the formula faults, breaks at poles with no segment across them, and an end to the
// work whatever the formula does.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "calc/plot_sampler.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace kvtf::testing {
namespace {

class PlotSampling : public ::testing::Test {
 protected:
  // The suite registers the address of the static cell `x` once under the name "px" in extended
  // format, so every formula that names px reads and writes this one cell for all tests.
  static void SetUpTestSuite() { qxSetVariable(u"px", &x, Format::Extended); }

  // Compiles the formula, builds a fresh sampler over [lo, hi] in a width by height pixel area and
  // steps it in slices of 1000 until step returns false. The compiled formula is removed
  // afterwards, but the sampler stays in the fixture so tests can still ask for evaluations,
  // pixels_per_y, y_low and y_high.
  PlotPieces sample(const std::string& formula, long double lo, long double hi, int width = 800, int height = 600) {
    uint32_t handle = 0;
    qxCompile(engine::to_utf16(formula).c_str(), nullptr, &handle);
    EXPECT_NE(handle, 0u) << formula;
    const auto f = reinterpret_cast<PlotSampler::Formula>(handle);
    sampler.emplace(f, &x, lo, hi, width, height);
    // Setting the cell to 42 before stepping lets the check after the loop see that the sampler
    // puts the cell back.
    x = 42;
    while (sampler->step(1000)) {
    }
    EXPECT_EQ(x, 42);  // the cell is put back
    PlotPieces pieces = sampler->pieces();
    qxCommand(Command::Remove, static_cast<int32_t>(handle));
    return pieces;
  }

  static inline long double x = 0;
  // Rebuilt by emplace on each call to sample, so it always holds the most recent run.
  std::optional<PlotSampler> sampler;
};

TEST_F(PlotSampling, ChordsStayWithinHalfAPixel) {
  const PlotPieces pieces = sample("sin(px)", 0, 10);
  ASSERT_EQ(pieces.size(), 1u);
  const auto& p = pieces[0];
  EXPECT_EQ(p.front().x, 0);
  EXPECT_EQ(p.back().x, 10);
  long double worst = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    for (int k = 1; k < 16; ++k) {
      // Fifteen points between each pair of neighbouring samples (k/16 of the way) are compared
      // with the true sine, and pixels_per_y turns each error into pixels.
      const long double t = p[i - 1].x + (p[i].x - p[i - 1].x) * k / 16;
      const long double chord = p[i - 1].y + (p[i].y - p[i - 1].y) * k / 16;
      worst = std::max(worst, std::fabs(std::sin(t) - chord) * sampler->pixels_per_y());
    }
  }
  EXPECT_LE(worst, 0.5L);
  EXPECT_LT(sampler->evaluations(), 4000);  // refined where it bends, not everywhere
}

TEST_F(PlotSampling, APoleBreaksTheCurve) {
  const PlotPieces pieces = sample("1/(px-1)", 0, 2);
  ASSERT_GE(pieces.size(), 2u);
  // Each piece must lie wholly on one side of the pole at x = 1.
  for (const auto& piece : pieces) EXPECT_TRUE(piece.back().x < 1 || piece.front().x > 1);
  // The curve runs on to the pole, below and above what is seen.
  EXPECT_GT(pieces.front().back().x, 1 - 1e-4L);
  EXPECT_LT(pieces.front().back().y, sampler->y_low());
  EXPECT_GT(pieces.back().front().y, sampler->y_high());
}

TEST_F(PlotSampling, EveryPoleOfTheTangentBreaksIt) {
  const PlotPieces pieces = sample("tan(px)", -10, 10);
  // Six of these poles, k = -3 to 2, lie inside [-10, 10]; a cut at each gives at least seven
  // pieces, as checked below.
  for (int k = -4; k <= 2; ++k) {
    const long double pole = std::numbers::pi_v<long double> / 2 + k * std::numbers::pi_v<long double>;
    for (const auto& piece : pieces)
      EXPECT_FALSE(piece.front().x < pole && piece.back().x > pole) << "a piece spans the pole " << pole;
  }
  EXPECT_GE(pieces.size(), 7u);
}

TEST_F(PlotSampling, FaultsAreGapsWithTheirEdgesFound) {
  const PlotPieces pieces = sample("sqrt(px)", -1, 1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_GE(pieces[0].front().x, 0);
  // The range 2 over 800 pixels makes one pixel 1/400, so a hundredth of a pixel is 2.5e-5.
  EXPECT_LT(pieces[0].front().x, 2.0L / 800 / 100);  // within a hundredth of a pixel
  EXPECT_EQ(pieces[0].back().x, 1);
}

TEST_F(PlotSampling, HugeRangesAndFormulasThatAlwaysFaultEnd) {
  const PlotPieces squares = sample("px^2", -1e300L, 1e300L);
  ASSERT_FALSE(squares.empty());
  for (const auto& piece : squares)
    for (const PlotPoint& p : piece) ASSERT_TRUE(std::isfinite(p.y));
  // This formula faults at every x, so the result must be empty and the evaluation count must stay
  // small.
  EXPECT_TRUE(sample("sqrt(-1-px^2)", -5, 5).empty());
  EXPECT_LT(sampler->evaluations(), 1000);
  EXPECT_TRUE(sample("ln(-abs(px)-1)", -1, 1).empty());
}

// A run in slices of 1000 steps must give the same number of pieces, each of the same size, as one
// call that finishes the work; that call returns false.
TEST_F(PlotSampling, SlicesGiveTheSameCurveAsOneRun) {
  const PlotPieces sliced = sample("sin(1/px)", -1, 1);
  uint32_t handle = 0;
  qxCompile(u"sin(1/px)", nullptr, &handle);
  PlotSampler whole(reinterpret_cast<PlotSampler::Formula>(handle), &x, -1, 1, 800, 600);
  EXPECT_FALSE(whole.step(100'000'000));
  qxCommand(Command::Remove, static_cast<int32_t>(handle));
  const PlotPieces once = whole.pieces();
  ASSERT_EQ(once.size(), sliced.size());
  for (size_t i = 0; i < once.size(); ++i) EXPECT_EQ(once[i].size(), sliced[i].size());
}

}  // namespace
}  // namespace kvtf::testing
