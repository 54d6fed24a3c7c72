// The sigma-mode statistics as functions: each against values worked out another way
// (exact integer sums, textbook cases, the standard library's sort), and the faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "calc/statistics.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

using Values = std::vector<long double>;

// Whole numbers keep every sum and product exact in 64-bit integers, so the moments come
// from n*Sxx - Sx*Sx instead of the deviations about a mean that the calculator uses.
struct Moments {
  // The product starts at 1 and the sums at 0, so an empty prefix yields the same empty results
  // that the calculator is expected to give.
  int64_t n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, product = 1;
};

// Only the first min(x.size(), y.size()) positions are paired. Called with the same list twice, it
// gives the single-list moments, and the y fields then repeat the x ones.
Moments moments(const std::vector<int>& x, const std::vector<int>& y) {
  Moments m;
  m.n = static_cast<int64_t>(std::min(x.size(), y.size()));
  for (int64_t i = 0; i < m.n; ++i) {
    m.sx += x[i];
    m.sy += y[i];
    // Widening one factor to int64_t makes the multiplication itself 64-bit before it is summed.
    m.sxx += int64_t{x[i]} * x[i];
    m.syy += int64_t{y[i]} * y[i];
    m.sxy += int64_t{x[i]} * y[i];
    // With at most 14 values in -9..9, |product| is at most 9^14, about 2.3e13. That fits int64_t,
    // and whole numbers of that size are still exact in long double.
    m.product *= x[i];
  }
  return m;
}

// The tolerance is relative with an absolute floor, so an expected 0 still allows 1e-18. For an
// expected 5 the bound is 5e-17 + 1e-18.
void expect_close(long double got, long double expected, const char* what) {
  EXPECT_LE(std::fabs(got - expected), std::fabs(expected) * 1e-17L + 1e-18L)
      << what << ": got " << static_cast<double>(got) << " expected " << static_cast<double>(expected);
}

// The fixed seed makes every round reproducible. Lengths 2..14 keep n - 1 nonzero for SigN1, and
// the range -9..9 often puts a zero in the product and a constant list into the correlation.
TEST(Statistics, AgreeWithExactIntegerMomentsOnRandomData) {
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> value(-9, 9), length(2, 14);
  for (int round = 0; round < 300; ++round) {
    // The two lengths are drawn separately, so CorXY also gets lists of unequal length and must
    // pair only the shorter prefix.
    std::vector<int> x(length(rng)), y(length(rng));
    for (int& v : x) v = value(rng);
    for (int& v : y) v = value(rng);
    const Values xs(x.begin(), x.end()), ys(y.begin(), y.end());
    const Moments all = moments(x, x);
    const long double n = static_cast<long double>(all.n);
    SCOPED_TRACE("round " + std::to_string(round));

    // Sums, squares, products and extremes of small integers are exact, so these compare with
    // EXPECT_EQ rather than a tolerance.
    EXPECT_EQ(SumS(xs), all.sx);
    EXPECT_EQ(Qsum(xs), all.sxx);
    EXPECT_EQ(MulXs(xs), all.product);
    EXPECT_EQ(MaxXs(xs), *std::max_element(x.begin(), x.end()));
    EXPECT_EQ(MinXs(xs), *std::min_element(x.begin(), x.end()));
    expect_close(Aver(xs), all.sx / n, "Aver");
    // For 2 4 9: n=3, Sx=15, Sxx=101, so spread = 303 - 225 = 78. SigN is then sqrt(78)/3 =
    // sqrt(26/3) and SigN1 is sqrt(78/6) = sqrt(13), matching the known cases below.
    const long double spread = static_cast<long double>(all.n * all.sxx - all.sx * all.sx);  // n^2 var
    expect_close(SigN(xs), std::sqrt(spread) / n, "SigN");
    expect_close(SigN1(xs), std::sqrt(spread / (n * (n - 1))), "SigN1");

    const Moments pair = moments(x, y);
    const int64_t vx = pair.n * pair.sxx - pair.sx * pair.sx;
    const int64_t vy = pair.n * pair.syy - pair.sy * pair.sy;
    // A zero n*Sxx - Sx*Sx over the paired prefix means that list is constant there, so the
    // correlation is undefined and a Fault is the only accepted outcome.
    if (vx == 0 || vy == 0) {
      EXPECT_THROW(CorXY(xs, ys), Fault);
    } else {
      const long double r = static_cast<long double>(pair.n * pair.sxy - pair.sx * pair.sy) /
                            std::sqrt(static_cast<long double>(vx) * static_cast<long double>(vy));
      // |r| is at most 1, so a plain absolute bound of 1e-17 serves here.
      EXPECT_LE(std::fabs(CorXY(xs, ys) - r), 1e-17L) << static_cast<double>(r);
    }
  }
}

// Each case is a lambda, so the statistic is evaluated inside the loop and a throw is reported
// against the running test.
TEST(Statistics, KnownCases) {
  const struct {
    const char* name;
    std::function<long double()> statistic;
    long double expected;
  } cases[] = {
      {"mean of 2 4 9", [] { return Aver(Values{2, 4, 9}); }, 5},
      {"deviation of 2 4 9", [] { return SigN(Values{2, 4, 9}); }, std::sqrt(26.0L / 3)},
      {"sample deviation of 2 4 9", [] { return SigN1(Values{2, 4, 9}); }, std::sqrt(13.0L)},
      {"deviation of one value", [] { return SigN(Values{7}); }, 0},
      {"mean of decimals", [] { return Aver(Values{0.1L, 0.2L, 0.3L}); }, 0.2L},
      {"textbook correlation", [] { return CorXY(Values{1, 2, 3, 4, 5}, Values{2, 4, 5, 4, 5}); }, std::sqrt(0.6L)},
      {"straight rising line", [] { return CorXY(Values{1, 2, 3, 4}, Values{4, 7, 10, 13}); }, 1},
      {"straight falling line", [] { return CorXY(Values{1, 2, 3}, Values{-0.5L, -1, -1.5L}); }, -1},
      // Only the first min(nx, ny) pairs count: the extra 100 would spoil the line.
      {"pairs up to the shorter list", [] { return CorXY(Values{1, 2, 3, 100}, Values{2, 4, 6}); }, 1},
      {"empty sum", [] { return SumS(Values{}); }, 0},
      {"empty sum of squares", [] { return Qsum(Values{}); }, 0},
      {"empty product", [] { return MulXs(Values{}); }, 1},
      {"largest of nothing", [] { return MaxXs(Values{}); }, 0},
      {"smallest of nothing", [] { return MinXs(Values{}); }, 0},
      {"largest of negatives", [] { return MaxXs(Values{-5, -2, -9}); }, -2},
  };
  // The row name goes into the failure message, naming the case that missed.
  for (const auto& c : cases) expect_close(c.statistic(), c.expected, c.name);
}

// Both bounds are included and their order does not matter. 5 occurs twice in the data, so {5, 5}
// counts 2, and no element equals 0, so {0, 0} counts 0.
TEST(Statistics, NumXsCountsBetweenBothBoundsIncluded) {
  const Values xs{2, 4, 9, 1, 5, -3, 5};
  const struct {
    long double pa, pb, count;
  } cases[] = {
      {1, 5, 5},  {5, 1, 5},  // either order
      {4, 4, 1},  {5, 5, 2},  {-3, -3, 1}, {6, 8, 0}, {-10, 10, 7}, {0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumXs(xs, c.pa, c.pb), c.count) << static_cast<double>(c.pa) << " " << static_cast<double>(c.pb);
  // An empty list counts nothing for any bounds.
  EXPECT_EQ(NumXs(Values{}, 0, 1), 0);
}

// Every case must raise Fault: n = 0, n - 1 = 0, fewer than two pairs, constant data, or a result
// too large to hold. Sixty factors of 1e99 make 1e5940, and 1e3000 squared is 1e6000.
TEST(Statistics, UndefinedStatisticsFault) {
  const struct {
    const char* name;
    std::function<long double()> statistic;
  } cases[] = {
      {"mean of nothing", [] { return Aver(Values{}); }},
      {"deviation of nothing", [] { return SigN(Values{}); }},
      {"sample deviation of nothing", [] { return SigN1(Values{}); }},
      {"sample deviation of one value", [] { return SigN1(Values{3}); }},
      {"correlation without pairs", [] { return CorXY(Values{}, Values{1, 2}); }},
      {"correlation of one pair", [] { return CorXY(Values{1, 5}, Values{2}); }},
      {"correlation of constant Ys", [] { return CorXY(Values{1, 2, 3}, Values{4, 4, 4}); }},
      // The mean of three 0.1 is not exactly 0.1; the data is constant all the same.
      {"correlation of constant decimals", [] { return CorXY(Values{0.1L, 0.1L, 0.1L}, Values{1, 2, 3}); }},
      {"product beyond the extended range", [] { return MulXs(Values(60, 1e99L)); }},
      {"sum of squares beyond the extended range", [] { return Qsum(Values{1e3000L}); }},
  };
  // The case name is streamed so a missing Fault names its case.
  for (const auto& c : cases) EXPECT_THROW(c.statistic(), Fault) << c.name;
}

// Lengths from 0 include the empty list. Eleven distinct quarter values over up to 40 elements
// force many ties, and equal values are indistinguishable, so the whole vectors can be compared
// with std::sort's result.
TEST(Statistics, SelectionSortsOrderLikeTheLibrarySort) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> length(0, 40), value(-5, 5);  // many ties
  for (int round = 0; round < 200; ++round) {
    Values xs(length(rng));
    // Dividing a small integer by 4 gives an exact quarter, so the sorted values compare exactly.
    for (long double& v : xs) v = value(rng) / 4.0L;
    Values down = xs, up = xs, expected_down = xs, expected_up = xs;
    SortMaxXs(down);
    SortMinXs(up);
    std::sort(expected_down.begin(), expected_down.end(), std::greater<>());
    std::sort(expected_up.begin(), expected_up.end());
    EXPECT_EQ(down, expected_down);
    EXPECT_EQ(up, expected_up);
  }
}

}  // namespace
}  // namespace kvtf
