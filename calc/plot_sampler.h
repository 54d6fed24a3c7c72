// Adaptive sampling of a compiled formula for the plot: a grid of two pixels per step,
// refined where the chord between neighbours strays from the curve by more than a quarter
// pixel, and where a value turns into a fault (the edge of a gap is found to a fraction of a
// pixel). A fault or a non-finite value is a gap; an interval that still bends by more than
// the tolerance when it is narrower than a 256th of a pixel (a pole or a jump) is a break.
// Work goes in slices (step), so a slow formula never holds the window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kvtf {

struct PlotPoint {
  long double x, y;
};
// The curve in pieces: no segment joins two pieces.
using PlotPieces = std::vector<std::vector<PlotPoint>>;

class PlotSampler {
 public:
  using Formula = long double (*)();

  // `f` reads `x_cell`, which the sampler writes and puts back after every slice.
  // [lo, hi] with lo < hi, `width` and `height` in pixels (at least 1).
  PlotSampler(Formula f, long double* x_cell, long double lo, long double hi, int width, int height);

  // Chords are measured in this y range instead of one chosen from the grid (a range the
  // user zoomed to, or the first curve's); call before the first step.
  void fix_y_range(long double low, long double high);

  // Evaluates at most about `budget` points; false when the sampling is complete.
  bool step(int budget);
  bool done() const { return phase_ == Phase::Done; }
  // The grid is complete and the y range chosen.
  bool refining() const { return phase_ != Phase::Grid; }

  // The y range the chords are measured in (from the grid: the values between the 2nd and
  // the 98th percentile, widened a little), and pixels per unit of y in it.
  long double y_low() const { return y_low_; }
  long double y_high() const { return y_high_; }
  long double pixels_per_y() const { return height_ / (y_high_ - y_low_); }

  // The pieces so far, in x order (complete once done()).
  PlotPieces pieces() const;
  int64_t evaluations() const { return evaluations_; }

  static constexpr long double kTolerancePixels = 0.25L;

 private:
  struct Sample {
    long double x;
    std::optional<long double> y;  // nothing: a fault or a non-finite value
  };
  struct Interval {
    Sample a, b;
  };
  enum class Phase { Grid, Refine, Done };

  std::optional<long double> value_at(long double x);
  void choose_y_range();
  void refine(const Interval& i);

  Formula f_;
  long double* x_cell_;
  long double lo_, hi_;
  int width_, height_;
  long double min_dx_;
  Phase phase_ = Phase::Grid;
  int next_grid_ = 0;
  int grid_steps_;
  long double y_low_ = -1, y_high_ = 1;
  bool y_fixed_ = false;
  std::vector<Sample> samples_;           // every point evaluated, in no order
  std::vector<Interval> work_;            // intervals still to look at
  std::vector<std::pair<long double, long double>> breaks_;  // (a, b): never joined
  int64_t evaluations_ = 0;
};

}  // namespace kvtf
