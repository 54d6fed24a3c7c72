// The sigma-mode statistics: sums, products, extremes, deviations, counts, correlation
// and the two selection sorts. Arithmetic runs guarded, so an overflow is a Fault too.
#include "calc/statistics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// Sum of f(x) over xs, left to right, guarded.
template <class F>
long double sum_of(std::span<const long double> xs, F f) {
  // The whole loop runs in one guarded call, so an overflow in any term faults the entire sum.
  return guarded([&] {
    long double s = 0;
    for (long double x : xs) s += f(x);
    return s;
  });
}

void need_values(size_t n, size_t at_least) {
  // Too few values is treated as dividing by a zero count. For example, SigN1 over one value would
  // divide by n - 1 = 0.
  if (n < at_least) throw_fault(FaultKind::DivisionByZero);
}

long double deviation_sum(std::span<const long double> xs) {
  // Aver faults on an empty list, so every caller of deviation_sum, SigN included, faults there
  // too.
  const long double avr = Aver(xs);
  return sum_of(xs, [avr](long double x) { return (x - avr) * (x - avr); });
}

template <class Better>
void selection_sort(std::span<long double> xs, Better better) {
  for (size_t i = 0; i < xs.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < xs.size(); ++j)
      if (better(xs[j], xs[best])) best = j;
    // When best is still i this swaps a value with itself.
    std::swap(xs[i], xs[best]);
  }
}

}  // namespace

long double Aver(std::span<const long double> xs) {
  need_values(xs.size(), 1);
  const long double s = SumS(xs);
  const long double n = static_cast<long double>(xs.size());
  // The sum and the division are guarded separately, each able to fault on its own.
  return guarded([s, n] { return s / n; });
}

long double SumS(std::span<const long double> xs) {
  return sum_of(xs, [](long double x) { return x; });
}

long double Qsum(std::span<const long double> xs) {
  return sum_of(xs, [](long double x) { return x * x; });
}

long double MulXs(std::span<const long double> xs) {
  return guarded([&] {
    long double p = 1;
    for (long double x : xs) p *= x;
    return p;
  });
}

long double MaxXs(std::span<const long double> xs) {
  return xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end());
}

long double MinXs(std::span<const long double> xs) {
  return xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end());
}

long double SigN(std::span<const long double> xs) {
  const long double s = deviation_sum(xs);
  const long double n = static_cast<long double>(xs.size());
  // Over {2, 4} the mean is 3 and the deviation sum is 2, so SigN gives sqrt(2 / 2) = 1 and SigN1
  // gives sqrt(2 / 1) ≈ 1.414.
  return guarded([s, n] { return std::sqrt(s / n); });
}

long double SigN1(std::span<const long double> xs) {
  need_values(xs.size(), 2);
  const long double s = deviation_sum(xs);
  const long double n1 = static_cast<long double>(xs.size() - 1);
  return guarded([s, n1] { return std::sqrt(s / n1); });
}

long double NumXs(std::span<const long double> xs, long double pa, long double pb) {
  // The bounds are ordered first: pa = 5, pb = 1 counts the values in [1, 5]. A NaN element fails
  // both comparisons and is never counted.
  const long double lo = std::min(pa, pb), hi = std::max(pa, pb);
  return static_cast<long double>(
      std::count_if(xs.begin(), xs.end(), [lo, hi](long double x) { return lo <= x && x <= hi; }));
}

long double CorXY(std::span<const long double> xs, std::span<const long double> ys) {
  const size_t n = std::min(xs.size(), ys.size());
  need_values(n, 1);
  // With five xs and three ys, only the first three of each are used, including for the
  // constant-data check and the means.
  xs = xs.first(n);
  ys = ys.first(n);
  // Constant data has no correlation; checked on the values, since a rounded mean would
  // leave tiny deviations instead of the exact 0/0.
  if (MinXs(xs) == MaxXs(xs) || MinXs(ys) == MaxXs(ys)) throw_fault(FaultKind::InvalidOperation);
  const long double ax = Aver(xs), ay = Aver(ys);
  return guarded([&] {
    long double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
      const long double dx = xs[i] - ax, dy = ys[i] - ay;
      sxy += dx * dy;
      sxx += dx * dx;
      syy += dy * dy;
    }
    // sxx and syy are nonzero here because constant data was refused above.
    return sxy / (std::sqrt(sxx) * std::sqrt(syy));
  });
}

void SortMaxXs(std::span<long double> xs) {
  selection_sort(xs, [](long double a, long double b) { return a > b; });
}

void SortMinXs(std::span<long double> xs) {
  selection_sort(xs, [](long double a, long double b) { return a < b; });
}

}  // namespace kvtf
