// Composite 15-point Gauss-Legendre integrals over compiled formulas: over x, y, z in one,
// two and three dimensions, over boxes and over nested formula bounds of the packed cells
// y1..yd. In: the formula, the cells it reads, the bounds, parameter 100 (panels N per
// dimension); out: the integral in extended precision.
//
// Contract (math_lib.h): runs inside the caller's guarded call, so nothing here allocates or
// has a destructor across an evaluation. Each method saves the cells it moves on entry and
// puts them back on return and on a stop; after a fault the caller restores them. The stop
// token is tested after every panel of every level, i.e. at least every 15 evaluations.
// Progress: 0 on entry, 100*j/(N-1) after panel j of the outermost level.
//
// One dimension over [lo, hi]:
// 1. Once per dimension (once per entry where the bounds are formulas): the panel width
//    w = (hi - lo)/N, half = w/2, and the 15 offsets half*t_i of the nodes from a panel's
//    midpoint. hi < lo makes w negative, which negates the integral.
// 2. Panel j: midpoint lo + (j + 1/2)*w; for each node in table order the cell gets
//    midpoint + offset_i and the formula is called; then the panel's sum adds up
//    weight_i * value_i in node order.
// 3. The panel sums add up in panel order (grouping by panel keeps the rounding of a long
//    sum down); the result is half times that total, half being the same for every panel.
// A level's value is the formula at the innermost level and the next level's integral above.
#include "numeric/gauss_rule.h"
#include "numeric/method_support.h"

namespace kvtf {

namespace {

using numeric::integrate_along;
using numeric::make_rule;
using numeric::panel_count;
using numeric::PanelRule;
using numeric::progress_scale;
using numeric::report_progress;
using numeric::restoring;
using numeric::SavedCell;
using numeric::store_packed;

inline void stop_point(const std::stop_token& stop) {
  if (stop.stop_requested()) throw ETaskStopped();
}

// Levels of a box (IntegrateN) or of formula bounds (IntegrateNF), one recursion frame per
// dimension; each frame saves and restores its own cell.
struct Levels {
  std::span<const long double> lower, upper;  // box
  std::span<const Formula> bounds;            // formula bounds
  std::span<Extended10> vars;
  Formula f;
  int64_t panels;
  const std::stop_token* stop;
  double scale;

  // One dimension: `inner` is the value at each node, `outermost` reports progress.
  template <class Inner>
  long double run(Extended10* cell, long double lo, long double hi, bool outermost, Inner inner) {
    const Extended10 saved = *cell;
    const PanelRule r = make_rule(lo, hi, panels);
    long double result;
    try {
      result = integrate_along(
          r, [cell](long double v) { store_packed(cell, v); }, inner,
          [&](int64_t j) {
            stop_point(*stop);
            if (outermost) report_progress(static_cast<double>(j) * scale);
          });
    } catch (const ETaskStopped&) {
      *cell = saved;
      throw;
    }
    *cell = saved;
    return result;
  }

  // Dimensions i..0 of the box, the last one outermost.
  long double box(std::size_t i) {
    const bool outermost = i + 1 == vars.size();
    if (i == 0) return run(&vars[0], lower[0], upper[0], outermost, f);
    return run(&vars[i], lower[i], upper[i], outermost, [this, i] { return box(i - 1); });
  }

  // Dimensions i..d-1 with formula bounds, the first one outermost; the bounds of level i
  // are evaluated with the outer variables already set.
  long double bounded(std::size_t i) {
    const long double lo = bounds[2 * i]();
    const long double hi = bounds[2 * i + 1]();
    if (i + 1 == vars.size()) return run(&vars[i], lo, hi, i == 0, f);
    return run(&vars[i], lo, hi, i == 0, [this, i] { return bounded(i + 1); });
  }
};

}  // namespace

long double TMathLib::Integrate1(Formula f, long double* x, long double a, long double b) {
  const SavedCell<long double> saved_x(x);
  report_progress(0);
  const PanelRule rx = make_rule(a, b, panel_count());
  const double scale = progress_scale(rx.panels - 1);
  return restoring(
      [&] {
        return integrate_along(
            rx, [x](long double v) { *x = v; }, f,
            [&](int64_t j) {
              stop_point(stop_);
              report_progress(static_cast<double>(j) * scale);
            });
      },
      saved_x);
}

long double TMathLib::Integrate2(Formula f, long double* x, long double* y, long double a,
                                 long double b, long double c, long double d) {
  const SavedCell<long double> saved_x(x), saved_y(y);
  report_progress(0);
  const int64_t panels = panel_count();
  const PanelRule rx = make_rule(a, b, panels);
  const PanelRule ry = make_rule(c, d, panels);
  const double scale = progress_scale(panels - 1);
  return restoring(
      [&] {
        return integrate_along(
            rx, [x](long double v) { *x = v; },
            [&] {
              return integrate_along(
                  ry, [y](long double v) { *y = v; }, f, [&](int64_t) { stop_point(stop_); });
            },
            [&](int64_t j) {
              stop_point(stop_);
              report_progress(static_cast<double>(j) * scale);
            });
      },
      saved_x, saved_y);
}

long double TMathLib::Integrate3(Formula f, long double* x, long double* y, long double* z,
                                 long double a, long double b, long double c, long double d,
                                 long double e, long double g) {
  const SavedCell<long double> saved_x(x), saved_y(y), saved_z(z);
  report_progress(0);
  const int64_t panels = panel_count();
  const PanelRule rx = make_rule(a, b, panels);
  const PanelRule ry = make_rule(c, d, panels);
  const PanelRule rz = make_rule(e, g, panels);
  const double scale = progress_scale(panels - 1);
  const auto inner_panel = [&](int64_t) { stop_point(stop_); };
  return restoring(
      [&] {
        return integrate_along(
            rx, [x](long double v) { *x = v; },
            [&] {
              return integrate_along(
                  ry, [y](long double v) { *y = v; },
                  [&] {
                    return integrate_along(rz, [z](long double v) { *z = v; }, f, inner_panel);
                  },
                  inner_panel);
            },
            [&](int64_t j) {
              stop_point(stop_);
              report_progress(static_cast<double>(j) * scale);
            });
      },
      saved_x, saved_y, saved_z);
}

// With no dimension at all the box is a point: the value is f itself.
long double TMathLib::IntegrateN(std::span<const long double> lower, Formula f,
                                 std::span<Extended10> vars, std::span<const long double> upper) {
  report_progress(0);
  if (lower.size() != vars.size() || upper.size() != vars.size()) return 0;
  if (vars.empty()) return f();
  const int64_t panels = panel_count();
  Levels levels{lower, upper, {}, vars, f, panels, &stop_, progress_scale(panels - 1)};
  return levels.box(vars.size() - 1);
}

long double TMathLib::IntegrateNF(std::span<const Formula> bounds, Formula f,
                                  std::span<Extended10> vars) {
  report_progress(0);
  if (bounds.size() != 2 * vars.size()) return 0;
  if (vars.empty()) return f();
  const int64_t panels = panel_count();
  Levels levels{{}, {}, bounds, vars, f, panels, &stop_, progress_scale(panels - 1)};
  return levels.bounded(0);
}

}  // namespace kvtf
