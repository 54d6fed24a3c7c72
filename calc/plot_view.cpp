/*
 * Keeps the x and y ranges shown on a canvas and maps them to pixels both ways, with y growing
 * downwards on screen. Every range change passes through usable() and is dropped whole if either
 * range fails it. Zoom, pan and box zoom switch off y_auto_, so set_curve_y stops moving y until
 * reset. plot_svg draws grid lines and labels from plot_ticks, then each piece thinned by
 * column_extremes, then the points.
 */
#include "calc/plot_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvtf {
namespace {

// Ranges narrower than this relative to their size cannot be told apart in 80 bits.
constexpr long double kNarrowest = 1e-15L;
// Spans at or above this are refused by usable().
constexpr long double kWidest = 1e4000L;

// Formats with `digits` significant digits; the buffer holds up to 18 digits with sign, point and
// exponent.
std::string number(long double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, v);
  return text;
}

}  // namespace

void PlotView::set_size(double width, double height) {
  width_ = std::max(width, 1.0);
  height_ = std::max(height, 1.0);
}

// Refuses non-finite, reversed or equal bounds and spans too wide or too narrow; [1e20, 1e20 +
// 1000] fails, as 1000 is below 1e-15 * 1e20.
bool PlotView::usable(const PlotRange& r) const {
  return std::isfinite(r.lo) && std::isfinite(r.hi) && r.hi > r.lo && r.span() < kWidest &&
         r.span() > kNarrowest * std::max(std::fabs(r.lo), std::fabs(r.hi));
}

void PlotView::reset(long double a, long double b) {
  PlotRange r{std::min(a, b), std::max(a, b)};
  if (!usable(r)) {
    // reset(3, 3) becomes [2, 4]; a non-finite a centres on 0.
    const long double mid = std::isfinite(a) ? a : 0;
    r = {mid - 1, mid + 1};
    // Near 1e30, mid ± 1 rounds back to mid, the span is 0, and the fallback is [-1, 1].
    if (!usable(r)) r = {-1, 1};
  }
  x_ = r;
  y_auto_ = true;
}

void PlotView::set_curve_y(long double lo, long double hi) {
  // After a zoom or pan the curve's range is ignored until reset().
  if (!y_auto_) return;
  const PlotRange r{lo, hi};
  if (usable(r)) y_ = r;
}

void PlotView::zoom(double factor, double px, double py) {
  // Also rejects a NaN factor.
  if (!(factor > 0)) return;
  const long double cx = from_px(px), cy = from_py(py);
  // Distances to the point under the cursor shrink by the factor, so it stays put: x [0, 10], cx =
  // 2, factor 2 gives [1, 6].
  const PlotRange x{cx - (cx - x_.lo) / factor, cx + (x_.hi - cx) / factor};
  const PlotRange y{cy - (cy - y_.lo) / factor, cy + (y_.hi - cy) / factor};
  if (!usable(x) || !usable(y)) return;
  x_ = x, y_ = y;
  y_auto_ = false;
}

void PlotView::pan(double dx_px, double dy_px) {
  // Dragging right moves the range left so the picture follows the pointer; y adds because pixel y
  // grows downwards.
  const long double dx = dx_px / width_ * x_.span(), dy = dy_px / height_ * y_.span();
  const PlotRange x{x_.lo - dx, x_.hi - dx}, y{y_.lo + dy, y_.hi + dy};
  if (!usable(x) || !usable(y)) return;
  x_ = x, y_ = y;
  y_auto_ = false;
}

void PlotView::zoom_box(double x0, double y0, double x1, double y1) {
  // A box under 4 pixels either way, such as a click, is ignored.
  if (std::fabs(x1 - x0) < 4 || std::fabs(y1 - y0) < 4) return;
  const PlotRange x{from_px(std::min(x0, x1)), from_px(std::max(x0, x1))};
  // The larger pixel y is the lower value, so it gives lo.
  const PlotRange y{from_py(std::max(y0, y1)), from_py(std::min(y0, y1))};
  if (!usable(x) || !usable(y)) return;
  x_ = x, y_ = y;
  y_auto_ = false;
}

double PlotView::to_px(long double x) const { return static_cast<double>((x - x_.lo) / x_.span() * width_); }
double PlotView::to_py(long double y) const { return static_cast<double>((y_.hi - y) / y_.span() * height_); }
long double PlotView::from_px(double px) const { return x_.lo + px / width_ * x_.span(); }
long double PlotView::from_py(double py) const { return y_.hi - py / height_ * y_.span(); }

std::vector<PlotTick> plot_ticks(const PlotRange& range, int count) {
  std::vector<PlotTick> ticks;
  const long double span = range.span();
  if (!(span > 0) || !std::isfinite(span) || count < 1) return ticks;
  // The step is the smallest of 1, 2, 5 or 10 times the power of ten below raw that reaches it:
  // span 7, count 10 gives raw 0.7, power 0.1, step 1.
  const long double raw = span / count;
  const long double power = std::pow(10.0L, std::floor(std::log10(raw)));
  long double step = power;
  for (long double m : {1.0L, 2.0L, 5.0L, 10.0L}) {
    step = m * power;
    if (step >= raw) break;
  }
  // Bounds that are themselves ticks, up to rounding, count.
  const long double first = std::ceil(range.lo / step - 1e-9L);
  const long double last = std::floor(range.hi / step + 1e-9L);
  // At most 1000 ticks; a NaN also fails here.
  if (!(last - first < 1000)) return ticks;
  // Enough significant digits to write the largest tick to the place of the step.
  const long double largest = std::max(std::fabs(first * step), std::fabs(last * step));
  const int magnitude = static_cast<int>(std::floor(std::log10(std::max(largest, step))));
  // Ticks up to 12 at step 0.5: magnitude 1, step place -1, 3 digits, so "12.5".
  int digits = std::clamp(magnitude - static_cast<int>(std::floor(std::log10(step))) + 1, 1, 18);
  // Written out in full (no exponent) while that stays short.
  if (magnitude >= 0 && magnitude < 15) digits = std::max(digits, magnitude + 1);
  for (long double k = first; k <= last; ++k) {
    long double v = k * step;
    if (std::fabs(v) < step * 1e-9L) v = 0;  // no "-1e-17" for zero
    ticks.push_back({v, number(v, digits)});
  }
  return ticks;
}

std::vector<PlotPoint> column_extremes(const std::vector<PlotPoint>& piece, const PlotView& view) {
  // Pieces averaging at most four points per column are drawn as they are.
  if (piece.size() <= 4 * static_cast<size_t>(view.width())) return piece;
  std::vector<PlotPoint> out;
  size_t start = 0;
  while (start < piece.size()) {
    // Relies on the piece being in x order, so each column is one run of neighbours.
    const double column = std::floor(view.to_px(piece[start].x));
    size_t end = start, low = start, high = start;
    for (; end < piece.size() && std::floor(view.to_px(piece[end].x)) == column; ++end) {
      if (piece[end].y < piece[low].y) low = end;
      if (piece[end].y > piece[high].y) high = end;
    }
    // The indices never decrease, so repeats are adjacent and the check below drops them.
    size_t keep[] = {start, std::min(low, high), std::max(low, high), end - 1};
    for (size_t k = 0; k < 4; ++k)
      if (k == 0 || keep[k] != keep[k - 1]) out.push_back(piece[keep[k]]);
    start = end;
  }
  return out;
}

std::string plot_svg(const PlotView& view, const std::vector<PlotCurve>& curves,
                     const std::vector<PlotPoint>& points) {
  const double w = view.width(), h = view.height();
  std::string svg;
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n"
                "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                w, h, w, h);
  svg += buf;
  // Coordinates far outside the canvas are held a few canvases away, where no viewer chokes.
  auto clamp_x = [&](double v) { return std::clamp(v, -4 * w, 5 * w); };
  // Held between -4 and 5 canvases.
  auto clamp_y = [&](double v) { return std::clamp(v, -4 * h, 5 * h); };
  for (const PlotTick& t : plot_ticks(view.x(), 10)) {
    const double px = view.to_px(t.value);
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%.2f\" y1=\"0\" x2=\"%.2f\" y2=\"%.0f\" stroke=\"#dddddd\"/>"
                  "<text x=\"%.2f\" y=\"%.0f\" font-size=\"11\" fill=\"#444444\">%s</text>\n",
                  px, px, h, px + 2, h - 4, t.label.c_str());
    svg += buf;
  }
  for (const PlotTick& t : plot_ticks(view.y(), 8)) {
    const double py = view.to_py(t.value);
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"0\" y1=\"%.2f\" x2=\"%.0f\" y2=\"%.2f\" stroke=\"#dddddd\"/>"
                  "<text x=\"2\" y=\"%.2f\" font-size=\"11\" fill=\"#444444\">%s</text>\n",
                  py, w, py, py - 2, t.label.c_str());
    svg += buf;
  }
  for (const PlotCurve& c : curves) {
    for (const auto& piece : c.pieces) {
      // A single point has no segment to draw.
      if (piece.size() < 2) continue;
      svg += "<polyline fill=\"none\" stroke=\"" + c.colour + "\" stroke-width=\"1.5\" points=\"";
      for (const PlotPoint& p : column_extremes(piece, view)) {
        std::snprintf(buf, sizeof buf, "%.2f,%.2f ", clamp_x(view.to_px(p.x)), clamp_y(view.to_py(p.y)));
        svg += buf;
      }
      svg += "\"/>\n";
    }
  }
  // Drawn last, so the dots lie over the curves.
  for (const PlotPoint& p : points) {
    std::snprintf(buf, sizeof buf, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3\" fill=\"#000000\"/>\n",
                  clamp_x(view.to_px(p.x)), clamp_y(view.to_py(p.y)));
    svg += buf;
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace kvtf
