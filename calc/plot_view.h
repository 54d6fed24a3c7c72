// What the plot window shows, without a toolkit: the x and y ranges mapped onto the canvas,
// zooming about a point, panning, a box zoom, the reset to [PA, PB], the ticks of the axes
// with their labels, and the picture as SVG.
#pragma once

#include <string>
#include <vector>

#include "calc/plot_sampler.h"

namespace kvtf {

struct PlotRange {
  long double lo = 0, hi = 1;
  long double span() const { return hi - lo; }
};

struct PlotTick {
  long double value;
  std::string label;
};

class PlotView {
 public:
  // The canvas in pixels (at least 1 by 1).
  void set_size(double width, double height);
  double width() const { return width_; }
  double height() const { return height_; }

  // [min(a, b), max(a, b)]; a point range, or one that is not finite, widens to a unit
  // around it (or [-1, 1]). The y range follows the curve again.
  void reset(long double a, long double b);
  const PlotRange& x() const { return x_; }
  const PlotRange& y() const { return y_; }
  // The y range chosen from the curve while the user has not zoomed or panned.
  bool y_follows_curve() const { return y_auto_; }
  void set_curve_y(long double lo, long double hi);

  // Zoom by `factor` (> 1 magnifies) keeping the point under (px, py) where it is.
  void zoom(double factor, double px, double py);
  void pan(double dx_px, double dy_px);
  // The ranges of the rectangle between two canvas points (ignored when it is too small).
  void zoom_box(double x0, double y0, double x1, double y1);

  double to_px(long double x) const;
  double to_py(long double y) const;  // grows downwards
  long double from_px(double px) const;
  long double from_py(double py) const;

 private:
  bool usable(const PlotRange& r) const;

  double width_ = 800, height_ = 600;
  PlotRange x_{-1, 1}, y_{-1, 1};
  bool y_auto_ = true;
};

// About `count` ticks at 1, 2 or 5 times a power of ten inside [lo, hi], each with the
// shortest label that tells it from its neighbours.
std::vector<PlotTick> plot_ticks(const PlotRange& range, int count);

// The points of a piece that a drawing at the view's scale needs: in each pixel column the
// first, the lowest, the highest and the last, in x order. A long piece shrinks to about
// four points per column and looks the same.
std::vector<PlotPoint> column_extremes(const std::vector<PlotPoint>& piece, const PlotView& view);

struct PlotCurve {
  std::string name;    // "f", "f'", "f''"
  std::string colour;  // "#rrggbb"
  PlotPieces pieces;
};

// The axes, the ticks and the curves as an SVG document of the view's size.
std::string plot_svg(const PlotView& view, const std::vector<PlotCurve>& curves,
                     const std::vector<PlotPoint>& points);

}  // namespace kvtf
