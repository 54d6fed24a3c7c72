// The plot's view: ticks at 1, 2, 5 times a power of ten with labels that tell them apart,
// zoom about a point, pan, box zoom and reset, and ranges that cannot be shown refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/plot_view.h"

namespace kvtf::testing {
namespace {

// Collects only the labels of the ticks that plot_ticks gives for [lo, hi] and the requested
// count.
std::vector<std::string> labels(long double lo, long double hi, int count) {
  std::vector<std::string> out;
  for (const PlotTick& t : plot_ticks({lo, hi}, count)) out.push_back(t.label);
  return out;
}

TEST(PlotView, TicksAreRoundNumbersWithReadableLabels) {
  // For 0 to 10 with a count of 5, the step is 2, and both ends get a tick; 1e6 to 1.00003e6 spans
  // only 30, so the labels need full digits to tell the ticks apart.
  EXPECT_EQ(labels(0, 10, 5), (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
  EXPECT_EQ(labels(-25, 25, 4), (std::vector<std::string>{"-20", "0", "20"}));
  EXPECT_EQ(labels(-25, 25, 6), (std::vector<std::string>{"-20", "-10", "0", "10", "20"}));
  EXPECT_EQ(labels(0.1L, 0.35L, 5), (std::vector<std::string>{"0.1", "0.15", "0.2", "0.25", "0.3", "0.35"}));
  EXPECT_EQ(labels(1e6L, 1.00003e6L, 3), (std::vector<std::string>{"1000000", "1000010", "1000020", "1000030"}));
  EXPECT_EQ(labels(-1e300L, 1e300L, 2), (std::vector<std::string>{"-1e+300", "0", "1e+300"}));
  EXPECT_TRUE(labels(1, 1, 5).empty());
}

TEST(PlotView, ZoomPanAndBoxKeepTheirPoints) {
  PlotView v;
  v.set_size(800, 600);
  // The bounds come in reversed order, and the view stores them as lo 0, hi 10.
  v.reset(10, 0);  // the bounds in either order
  EXPECT_EQ(v.x().lo, 0);
  EXPECT_EQ(v.x().hi, 10);
  v.set_curve_y(-1, 1);
  // The x under pixel 200 must stay under pixel 200 after zooming by 2 about that point, while the
  // span halves from 10 to 5.
  const long double under = v.from_px(200);
  v.zoom(2, 200, 300);
  EXPECT_NEAR(static_cast<double>(v.from_px(200)), static_cast<double>(under), 1e-12);
  EXPECT_NEAR(static_cast<double>(v.x().span()), 5, 1e-12);
  // After a zoom the y range no longer follows the curve, so the later set_curve_y leaves the y
  // span at 1, half of the earlier span of 2.
  EXPECT_FALSE(v.y_follows_curve());
  v.set_curve_y(-100, 100);  // the user's range stays
  EXPECT_NEAR(static_cast<double>(v.y().span()), 1, 1e-12);
  // 80 of 800 pixels is a tenth of the width, so the point once under pixel 200 is now under pixel
  // 280.
  v.pan(80, 0);  // a tenth of the width to the right moves the range left
  EXPECT_NEAR(static_cast<double>(v.from_px(280)), static_cast<double>(under), 1e-12);
  // A box of 400 by 300 in an 800 by 600 view halves the span from 5 to 2.5.
  v.zoom_box(0, 0, 400, 300);
  EXPECT_NEAR(static_cast<double>(v.x().span()), 2.5, 1e-12);
  v.zoom_box(0, 0, 2, 2);  // too small: nothing
  EXPECT_NEAR(static_cast<double>(v.x().span()), 2.5, 1e-12);
  v.reset(0, 10);
  EXPECT_TRUE(v.y_follows_curve());
  EXPECT_EQ(v.x().span(), 10);
}

TEST(PlotView, RangesThatCannotBeShownAreRefused) {
  PlotView v;
  // An empty range 3..3 is widened to 2..4, and a range with an infinite end is replaced by -1..1.
  v.reset(3, 3);
  EXPECT_EQ(v.x().lo, 2);
  EXPECT_EQ(v.x().hi, 4);
  v.reset(0, std::numeric_limits<long double>::infinity());
  EXPECT_EQ(v.x().lo, -1);
  EXPECT_EQ(v.x().hi, 1);
  v.set_size(800, 600);
  // Two thousand zooms by 10 would need a span near 1e-2000; the view stops shrinking while the
  // span is still above zero, and zooming back out stays finite.
  for (int i = 0; i < 2000; ++i) v.zoom(10, 400, 300);  // stops where 80 bits stop
  EXPECT_GT(v.x().span(), 0);
  for (int i = 0; i < 5000; ++i) v.zoom(0.1, 400, 300);
  EXPECT_TRUE(std::isfinite(v.x().span()));
}

TEST(PlotView, SvgHasTheCurvesInPieces) {
  PlotView v;
  v.set_size(400, 300);
  v.reset(0, 2);
  v.set_curve_y(-10, 10);
  const PlotCurve f{"f", "#1f77b4", {{{0, 0}, {0.9L, -5}}, {{1.1L, 5}, {2, 1}}}};
  // Each of the curve's two pieces becomes one polyline. The point's x of 1 lies midway in [0, 2]
  // across 400 pixels, so it is expected at 200.00.
  const std::string svg = plot_svg(v, {f}, {{1, 0}});
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  size_t polylines = 0;
  for (size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++polylines;
  EXPECT_EQ(polylines, 2u);
  EXPECT_NE(svg.find("<circle cx=\"200.00\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(PlotView, LongPiecesKeepTheExtremesOfEachColumn) {
  PlotView v;
  v.set_size(100, 100);
  v.reset(0, 100);
  std::vector<PlotPoint> piece;
  // With 100 points per unit on a 100-pixel view spanning 0 to 100, each pixel column gets about
  // 100 points, and (i*37) % 101 scatters their y values.
  for (int i = 0; i < 10'000; ++i) piece.push_back({i / 100.0L, static_cast<long double>((i * 37) % 101)});
  const auto kept = column_extremes(piece, v);
  // At most 400 kept points means at most four per column on average, with the first and last
  // points kept and x strictly increasing.
  EXPECT_LE(kept.size(), 400u);
  EXPECT_EQ(kept.front().x, piece.front().x);
  EXPECT_EQ(kept.back().x, piece.back().x);
  for (size_t i = 1; i < kept.size(); ++i) EXPECT_LT(kept[i - 1].x, kept[i].x);
  // Column 5 holds x in [5, 6): its lowest and highest values are kept.
  long double low = 1e9, high = -1e9, kept_low = 1e9, kept_high = -1e9;
  for (const auto& p : piece)
    if (p.x >= 5 && p.x < 6) low = std::min(low, p.y), high = std::max(high, p.y);
  for (const auto& p : kept)
    if (p.x >= 5 && p.x < 6) kept_low = std::min(kept_low, p.y), kept_high = std::max(kept_high, p.y);
  EXPECT_EQ(kept_low, low);
  EXPECT_EQ(kept_high, high);
  // A piece this short comes back whole.
  const std::vector<PlotPoint> short_piece{{0, 0}, {1, 1}};
  EXPECT_EQ(column_extremes(short_piece, v).size(), 2u);
}

}  // namespace
}  // namespace kvtf::testing
