// Natural cubic splines against closed forms (the spline through (0,0), (1,1), (2,0), lines,
// sin sampled finely) and against a natural spline written out here with a dense
// elimination for its second derivatives; refused builds; faults of the value; the integral
// and its zero threshold; the current spline's exchange.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "numeric/current_spline.h"
#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;

L value(const TSplain& s, L x) { return guarded([&] { return TMathLib::SplineValue(s, x); }); }

// The three points in every order: the same spline, M[1] = -3, so 1.5x - 0.5x^3 on [0, 1]
// and its mirror image on [1, 2].
TEST_F(NumericTest, TheSplineThroughThreePointsInAnyOrder) {
  std::array<int, 3> order{0, 1, 2};
  const L px[] = {0, 1, 2}, py[] = {0, 1, 0};
  do {
    const L xs[] = {px[order[0]], px[order[1]], px[order[2]]};
    const L ys[] = {py[order[0]], py[order[1]], py[order[2]]};
    TSplain s;
    ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, s));
    ASSERT_EQ(s.last, 1);
    EXPECT_EQ(s.knots, (std::vector<L>{0, 1, 2}));
    // M[1] = -3: the second interval starts with the curvature M[1]/2 in t^2.
    EXPECT_EQ(2 * s.a2[1], -3);
    // On [0, 1]: a3 = M[1]/6 = -0.5, a2 = 0, a1 = 1.5, a0 = 0.
    EXPECT_EQ(s.a3[0], -0.5L);
    EXPECT_EQ(s.a2[0], 0);
    EXPECT_EQ(s.a1[0], 1.5L);
    EXPECT_EQ(s.a0[0], 0);
    for (L x = 0; x <= 1; x += 0.125L) {
      EXPECT_EQ(value(s, x), 1.5L * x - 0.5L * x * x * x) << static_cast<double>(x);
      EXPECT_NEAR(static_cast<double>(value(s, 2 - x) - value(s, x)), 0, 1e-18) << static_cast<double>(x);
    }
    // Outside the knots: the first and the last interval's cubic go on.
    EXPECT_EQ(value(s, -1), -1.5L + 0.5L);
    EXPECT_NEAR(static_cast<double>(value(s, 3) - value(s, -1)), 0, 1e-17);
  } while (std::next_permutation(order.begin(), order.end()));
}

// The natural spline in its usual form: M from the full (n-1) x (n-1) system by Gaussian
// elimination with partial pivoting, s(x) = M[i-1](x[i]-x)^3/6h + M[i](x-x[i-1])^3/6h
// + (y[i-1] - M[i-1]h^2/6)(x[i]-x)/h + (y[i] - M[i]h^2/6)(x-x[i-1])/h.
struct DenseSpline {
  std::vector<L> x, y, m;
  DenseSpline(std::vector<L> xs, std::vector<L> ys) : x(std::move(xs)), y(std::move(ys)), m(x.size(), 0) {
    const std::size_t n = x.size() - 1, k = n - 1;
    std::vector<std::vector<L>> a(k, std::vector<L>(k + 1, 0));
    for (std::size_t r = 0; r < k; ++r) {
      const std::size_t i = r + 1;
      const L hl = x[i] - x[i - 1], hr = x[i + 1] - x[i];
      if (r > 0) a[r][r - 1] = hl / 6;
      a[r][r] = (hl + hr) / 3;
      if (r + 1 < k) a[r][r + 1] = hr / 6;
      a[r][k] = (y[i + 1] - y[i]) / hr - (y[i] - y[i - 1]) / hl;
    }
    for (std::size_t c = 0; c < k; ++c) {
      std::size_t p = c;
      for (std::size_t r = c + 1; r < k; ++r)
        if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
      std::swap(a[c], a[p]);
      for (std::size_t r = c + 1; r < k; ++r) {
        const L f = a[r][c] / a[c][c];
        for (std::size_t j = c; j <= k; ++j) a[r][j] -= f * a[c][j];
      }
    }
    for (std::size_t c = k; c-- > 0;) {
      L v = a[c][k];
      for (std::size_t j = c + 1; j < k; ++j) v -= a[c][j] * m[j + 1];
      m[c + 1] = v / a[c][c];
    }
  }
  L operator()(L t) const {
    std::size_t i = 1;
    while (i + 1 < x.size() && t > x[i]) ++i;
    const L h = x[i] - x[i - 1], l = x[i] - t, r = t - x[i - 1];
    return m[i - 1] * l * l * l / (6 * h) + m[i] * r * r * r / (6 * h) + (y[i - 1] - m[i - 1] * h * h / 6) * l / h +
           (y[i] - m[i] * h * h / 6) * r / h;
  }
};

// Knots far from 0 as well (years, a sampled range far out): the spline passes through its
// points there too.
TEST_F(NumericTest, TheTridiagonalSolveMatchesADenseElimination) {
  std::mt19937 random(20240531);
  std::uniform_real_distribution<double> gap(0.05, 2.0), height(-3.0, 3.0);
  for (const auto& [points, first] : {std::pair<int, L>{3, -1.5L}, {4, -1.5L}, {7, -1.5L}, {12, -1.5L}, {40, -1.5L},
                                      {12, 2000.1L}, {12, 1e6L + 0.1L}}) {
    SCOPED_TRACE(static_cast<double>(first));
    std::vector<L> xs{first}, ys{static_cast<L>(height(random))};
    for (int i = 1; i < points; ++i) {
      xs.push_back(xs.back() + static_cast<L>(gap(random)));
      ys.push_back(static_cast<L>(height(random)));
    }
    const DenseSpline reference(xs, ys);
    std::vector<L> rx(xs.rbegin(), xs.rend()), ry(ys.rbegin(), ys.rend());  // given descending
    TSplain s;
    ASSERT_TRUE(TMathLib::SplineBuild(rx, ry, s));
    for (int i = 0; i < points; ++i) EXPECT_NEAR(static_cast<double>(value(s, xs[i]) - ys[i]), 0, 1e-15) << i;
    for (L t = xs.front(); t <= xs.back(); t += 0.01L)
      ASSERT_NEAR(static_cast<double>(value(s, t) - reference(t)), 0, 1e-14) << points << " at " << static_cast<double>(t);
  }
}

// sin has sin'' = 0 at 0 and pi, so the natural spline through fine samples of it is sin up
// to h^4 and the rounding of the power form.
TEST_F(NumericTest, AHundredThousandKnotsFollowSine) {
  constexpr int kIntervals = 100'000;
  std::vector<L> xs(kIntervals + 1), ys(kIntervals + 1);
  for (int i = 0; i <= kIntervals; ++i) {
    xs[i] = kPi * i / kIntervals;
    ys[i] = std::sin(xs[i]);
  }
  TSplain s;
  ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, s));
  EXPECT_EQ(s.last, kIntervals - 1);
  for (L t = 0.0001L; t < kPi; t += 0.0137L) ASSERT_NEAR(static_cast<double>(value(s, t) - std::sin(t)), 0, 1e-12) << static_cast<double>(t);
}

TEST_F(NumericTest, TwoPointsAreAStraightLine) {
  const L xs[] = {3, -1}, ys[] = {5, -3};
  TSplain s;
  ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, s));
  for (L t : {-2.0L, -1.0L, 0.0L, 0.5L, 3.0L, 10.0L}) EXPECT_EQ(value(s, t), 2 * t - 1) << static_cast<double>(t);
}

// What cannot be a spline: the record given keeps what it held.
TEST_F(NumericTest, SplinesThatCannotBeBuiltAreRefused) {
  constexpr L kInf = std::numeric_limits<L>::infinity();
  const struct {
    const char* name;
    std::vector<L> xs, ys;
  } cases[] = {
      {"one point", {1}, {2}},
      {"no point", {}, {}},
      {"counts differ", {0, 1, 2}, {0, 1}},
      {"equal abscissas", {0, 1, 1, 2}, {0, 1, 2, 3}},
      {"equal abscissas apart", {1, 0, 2, 1}, {0, 1, 2, 3}},
      {"infinite abscissa", {0, kInf}, {0, 1}},
      {"not a number", {0, 1}, {0, std::numeric_limits<L>::quiet_NaN()}},
      {"a coefficient overflows", {0, 1e-4000L, 1}, {0, 1e4000L, 0}},
  };
  TSplain kept;
  const L xs[] = {0, 1, 2}, ys[] = {0, 1, 0};
  ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, kept));
  for (const auto& c : cases) {
    EXPECT_FALSE(TMathLib::SplineBuild(c.xs, c.ys, kept)) << c.name;
    EXPECT_EQ(kept.last, 1) << c.name;
    EXPECT_EQ(kept.a1[0], 1.5L) << c.name;
  }
}

// No spline and an overflow fault; nothing comes back as a value.
TEST_F(NumericTest, TheValueFaultsInsteadOfGuessing) {
  const TSplain none;
  EXPECT_THROW(value(none, 1), InvalidOperation);
  const L xs[] = {0, 1, 2}, ys[] = {0, 1, 0};
  TSplain s;
  ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, s));
  EXPECT_THROW(value(s, 1e2000L), Overflow);
}

TEST_F(NumericTest, TheSplineIntegral) {
  const L xs[] = {2, 0, 1}, ys[] = {0, 0, 1};
  const struct {
    L a, b, panels, want;
  } cases[] = {
      {0, 2, 100, 1.25L},
      {2, 0, 100, -1.25L},
      {0, 1, 1, 0.75L - 0.125L},  // one panel of 15 nodes is exact on one cubic
      {0, 2, 2, 1.25L},
      {-1, 0, 7, -0.75L + 0.125L},  // the first cubic continued
      {0.5L, 0.5L, 100, 0},
  };
  for (const auto& c : cases) {
    TMathLib::SetParameter(MathParam::Panels, c.panels);
    EXPECT_NEAR(static_cast<double>(lib_.SplineIntegral(ys, xs, 1e-10L, c.b, c.a) - c.want), 0, 1e-18)
        << static_cast<double>(c.a) << " " << static_cast<double>(c.b);
  }
  // At most the threshold: exactly 0.
  const L tiny[] = {0, 5e-11L, 0};
  EXPECT_EQ(lib_.SplineIntegral(tiny, xs, 1e-10L, 2, 0), 0);
  EXPECT_NE(lib_.SplineIntegral(tiny, xs, 1e-12L, 2, 0), 0);
  // No spline through the points: an error, not a value.
  const L one[] = {1};
  EXPECT_THROW(lib_.SplineIntegral(one, one, 1e-10L, 2, 0), std::domain_error);
}

// The integral builds its own record: the current spline stays, also when it is stopped.
TEST_F(NumericTest, TheIntegralLeavesTheCurrentSplineAndStops) {
  const L xs[] = {0, 1, 2}, ys[] = {0, 1, 0};
  auto mine = std::make_unique<TSplain>();
  ASSERT_TRUE(TMathLib::SplineBuild(xs, ys, *mine));
  const TSplain* published = mine.get();
  std::unique_ptr<TSplain> before = exchange_current_spline(std::move(mine));
  const L other_y[] = {5, 6, 7};
  lib_.SplineIntegral(other_y, xs, 1e-10L, 2, 0);
  EXPECT_EQ(current_spline(), published);
  EXPECT_EQ(current_spline()->a1[0], 1.5L);
  std::stop_source source;
  source.request_stop();
  TMathLib stopped(source.get_token());
  EXPECT_THROW(stopped.SplineIntegral(other_y, xs, 1e-10L, 2, 0), ETaskStopped);
  EXPECT_EQ(current_spline(), published);
  exchange_current_spline(std::move(before));
}

}  // namespace
}  // namespace kvtf::numeric_testing
