// Natural cubic splines: built through a set of points, evaluated, integrated. In: the
// points (any order), x, the bounds of an integral; out: the record of coefficients, s(x),
// the integral.
//
// SplineBuild, called outside any guard (it allocates; its arithmetic runs under the
// thread's masked control word, so a bad value becomes an infinity or a NaN that the final
// check refuses instead of a fault):
// 1. The points sorted ascending by abscissa (points already ascending, as a sampled
//    function gives them, are taken as they are); two equal abscissas refuse the build
//    (an interval of width 0), checked before anything divides by a width.
// 2. h[i] = x[i] - x[i-1]; for the inner knots i = 1..n-1 the equations
//    h[i]/6 M[i-1] + (h[i] + h[i+1])/3 M[i] + h[i+1]/6 M[i+1]
//      = (y[i+1] - y[i])/h[i+1] - (y[i] - y[i-1])/h[i],  M[0] = M[n] = 0 (natural ends),
//    a tridiagonal system solved by elimination down the diagonal and substitution back:
//    O(n) time and memory. It is diagonally dominant, so no pivoting is needed.
// 3. Interval i (1..n, stored at i-1) as a cubic in t = x - x[i-1], with h = h[i]:
//    a3 = (M[i] - M[i-1]) / (6h),  a2 = M[i-1] / 2,
//    a1 = (y[i] - y[i-1]) / h - h (2 M[i-1] + M[i]) / 6,  a0 = y[i-1].
//    The same cubic as the one expanded in powers of x itself, but the expanded form
//    cancels terms of the size of x^3 to get values of the size of y: knots near 2000
//    lost nine digits that way and knots near a million the first one.
// 4. Every coefficient finite, or the build is refused.
//
// SplineValue finds the interval by bisection over the knots (a knot shared by two
// intervals takes the later one; both cubics meet there) and evaluates its cubic at
// x - knots[i].
//
// SplineIntegral builds its own record, then runs the composite Gauss rule over
// SplineValue inside one guard.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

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

bool all_finite(const std::vector<long double>& v) {
  return std::all_of(v.begin(), v.end(), [](long double e) { return std::isfinite(e); });
}

// Raises the x87 invalid-operation fault (inside a guard; outside one the value is a NaN).
long double invalid_operation() {
  volatile long double zero = 0;
  return zero / zero;
}

}  // namespace

bool TMathLib::SplineBuild(std::span<const long double> X, std::span<const long double> Y, TSplain& out) {
  const std::size_t points = X.size();
  if (Y.size() != points || points < 2 || points > static_cast<std::size_t>(kMaxSplineKnots) + 1) return false;
  for (std::size_t i = 0; i < points; ++i) {
    if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) return false;
  }

  // 1. Ascending abscissas.
  TSplain s;
  std::vector<long double>& x = s.knots;
  std::vector<long double> y;
  if (std::is_sorted(X.begin(), X.end())) {
    x.assign(X.begin(), X.end());
    y.assign(Y.begin(), Y.end());
  } else {
    std::vector<uint32_t> order(points);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return X[a] < X[b]; });
    x.resize(points);
    y.resize(points);
    for (std::size_t i = 0; i < points; ++i) x[i] = X[order[i]], y[i] = Y[order[i]];
  }
  if (std::adjacent_find(x.begin(), x.end()) != x.end()) return false;

  // 2. The second derivatives M[0..n]: elimination keeps the modified super-diagonal in
  //    a3 and right-hand side in a2 (both overwritten in step 3).
  const std::size_t n = points - 1;
  std::vector<long double> m(points, 0.0L);
  s.a0.resize(n);
  s.a1.resize(n);
  s.a2.resize(n);
  s.a3.resize(n);
  std::vector<long double>& upper = s.a3;
  std::vector<long double>& rhs = s.a2;
  for (std::size_t i = 1; i < n; ++i) {
    const long double hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
    const long double diagonal = (hl + hr) / 3;
    const long double below = hl / 6, above = hr / 6;
    const long double r = (y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl;
    const long double pivot = i == 1 ? diagonal : diagonal - below * upper[i - 1];
    upper[i] = above / pivot;
    rhs[i] = (i == 1 ? r : r - below * rhs[i - 1]) / pivot;
  }
  for (std::size_t i = n - 1; i >= 1; --i) m[i] = rhs[i] - (i + 1 < n ? upper[i] * m[i + 1] : 0.0L);

  // 3. The cubics.
  for (std::size_t i = 1; i <= n; ++i) {
    const long double h = x[i] - x[i - 1];
    s.a3[i - 1] = (m[i] - m[i - 1]) / (6 * h);
    s.a2[i - 1] = m[i - 1] / 2;
    s.a1[i - 1] = (y[i] - y[i - 1]) / h - h * (2 * m[i - 1] + m[i]) / 6;
    s.a0[i - 1] = y[i - 1];
  }

  // 4. Nothing overflowed.
  if (!all_finite(s.a0) || !all_finite(s.a1) || !all_finite(s.a2) || !all_finite(s.a3)) return false;
  s.last = static_cast<int>(n) - 1;
  out = std::move(s);
  return true;
}

long double TMathLib::SplineValue(const TSplain& s, long double x) {
  if (s.last < 0) return invalid_operation();
  const long double* inner = s.knots.data() + 1;
  const auto i = std::upper_bound(inner, inner + s.last, x) - inner;
  const long double t = x - s.knots[i];
  return ((s.a3[i] * t + s.a2[i]) * t + s.a1[i]) * t + s.a0[i];
}

long double TMathLib::SplineIntegral(std::span<const long double> Y, std::span<const long double> X,
                                     long double zero, long double b, long double a) {
  TSplain s;
  if (!SplineBuild(X, Y, s)) throw std::domain_error("spline");
  report_progress(0);
  const int64_t panels = panel_count();
  const double scale = progress_scale(panels - 1);
  const long double sum = guarded([&] {
    const PanelRule rule = make_rule(a, b, panels);
    long double at = 0;
    return integrate_along(
        rule, [&](long double v) { at = v; }, [&] { return SplineValue(s, at); },
        [&](int64_t j) {
          if (stop_.stop_requested()) throw ETaskStopped();
          report_progress(static_cast<double>(j) * scale);
        });
  });
  return std::fabs(sum) <= zero ? 0 : sum;
}

}  // namespace kvtf
