#include "calc/plot_sampler.h"

#include <algorithm>
#include <cmath>

#include "platform/guarded_call.h"

namespace kvtf {

PlotSampler::PlotSampler(Formula f, long double* x_cell, long double lo, long double hi, int width, int height)
    : f_(f), x_cell_(x_cell), lo_(lo), hi_(hi), width_(std::max(width, 1)), height_(std::max(height, 1)) {
  grid_steps_ = std::max(width_ / 2, 2);
  min_dx_ = (hi_ - lo_) / (static_cast<long double>(width_) * 256);
  samples_.reserve(static_cast<size_t>(grid_steps_) + 1);
}

// One evaluation in its own guard: a fault at one point is a gap, not the end.
std::optional<long double> PlotSampler::value_at(long double x) {
  ++evaluations_;
  *x_cell_ = x;
  try {
    const long double y = guarded([this] { return f_(); });
    if (!std::isfinite(y)) return std::nullopt;
    return y;
  } catch (const Fault&) {
    return std::nullopt;
  }
}

bool PlotSampler::step(int budget) {
  if (phase_ == Phase::Done) return false;
  const long double saved = *x_cell_;
  const int64_t stop = evaluations_ + std::max(budget, 1);
  if (phase_ == Phase::Grid) {
    for (; next_grid_ <= grid_steps_ && evaluations_ < stop; ++next_grid_) {
      const long double x = next_grid_ == grid_steps_ ? hi_ : lo_ + (hi_ - lo_) * next_grid_ / grid_steps_;
      samples_.push_back({x, value_at(x)});
    }
    if (next_grid_ > grid_steps_) {
      choose_y_range();
      for (size_t i = samples_.size() - 1; i > 0; --i) work_.push_back({samples_[i - 1], samples_[i]});
      phase_ = Phase::Refine;
    }
  }
  while (phase_ == Phase::Refine && evaluations_ < stop) {
    if (work_.empty()) {
      phase_ = Phase::Done;
      break;
    }
    const Interval i = work_.back();
    work_.pop_back();
    refine(i);
  }
  *x_cell_ = saved;
  return phase_ != Phase::Done;
}

void PlotSampler::fix_y_range(long double low, long double high) {
  if (!(high > low) || !std::isfinite(high - low)) return;
  y_low_ = low;
  y_high_ = high;
  y_fixed_ = true;
}

void PlotSampler::choose_y_range() {
  if (y_fixed_) return;
  std::vector<long double> ys;
  for (const Sample& s : samples_)
    if (s.y) ys.push_back(*s.y);
  if (ys.empty()) return;
  std::sort(ys.begin(), ys.end());
  const size_t n = ys.size();
  long double low = ys[n * 2 / 100], high = ys[std::min(n - 1, n * 98 / 100)];
  if (!(high > low)) {
    const long double pad = std::max(std::fabs(low), 1.0L);
    low -= pad, high += pad;
  }
  const long double margin = (high - low) / 20;
  y_low_ = low - margin;
  y_high_ = high + margin;
}

// Splits where the midpoint strays from the chord and bisects towards the edge of a gap.
// A piece wholly above or below the y range is not refined: it is not seen. Where even an
// interval narrower than the narrowest one still bends (a pole, a jump), it is a break.
void PlotSampler::refine(const Interval& i) {
  if (!i.a.y && !i.b.y) return;
  const long double dx = i.b.x - i.a.x;
  const long double xm = i.a.x + dx / 2;
  const Sample m{xm, value_at(xm)};
  samples_.push_back(m);
  const bool narrowest = dx < min_dx_;
  if (!i.a.y || !i.b.y || !m.y) {
    if (narrowest) return;
    // An edge between values and gaps: look on both sides of the midpoint.
    work_.push_back({m, i.b});
    work_.push_back({i.a, m});
    return;
  }
  const long double ya = *i.a.y, yb = *i.b.y, ym = *m.y;
  if ((ya > y_high_ && yb > y_high_ && ym > y_high_) || (ya < y_low_ && yb < y_low_ && ym < y_low_)) return;
  if (std::fabs(ym - (ya + yb) / 2) * pixels_per_y() <= kTolerancePixels) return;
  if (narrowest) {
    // The pole or the jump lies in the half that changes more.
    if (std::fabs(ym - ya) > std::fabs(yb - ym))
      breaks_.emplace_back(i.a.x, xm);
    else
      breaks_.emplace_back(xm, i.b.x);
    return;
  }
  work_.push_back({m, i.b});
  work_.push_back({i.a, m});
}

PlotPieces PlotSampler::pieces() const {
  std::vector<Sample> sorted = samples_;
  std::sort(sorted.begin(), sorted.end(), [](const Sample& a, const Sample& b) { return a.x < b.x; });
  std::vector<std::pair<long double, long double>> breaks = breaks_;
  std::sort(breaks.begin(), breaks.end());
  PlotPieces out;
  std::vector<PlotPoint> piece;
  size_t next_break = 0;
  for (const Sample& s : sorted) {
    if (!s.y) {
      if (piece.size() > 0) out.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    // A break lies between the last point and this one.
    while (next_break < breaks.size() && breaks[next_break].second <= s.x) {
      if (!piece.empty() && piece.back().x <= breaks[next_break].first) {
        out.push_back(std::move(piece));
        piece.clear();
      }
      ++next_break;
    }
    piece.push_back({s.x, *s.y});
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

}  // namespace kvtf
