// Sums and products of compiled formulas over 32-bit integer indices, bounds inclusive:
// over n, k, m (one to three indices), over the index cells n1..nd with numeric bounds, and
// with bounds from formulas. In: the formula, the index cells, the bounds; out: the sum or
// product in extended precision.
//
// Contract (math_lib.h): runs inside the caller's guarded call, so nothing here allocates or
// has a destructor across an evaluation; a fault of the formula ends the method at once (the
// triple sum included) and the caller restores the cells. Each method saves the cells it
// moves on entry and puts them back on return and on a stop. The stop token is tested after
// every evaluation.
//
// Steps:
// 1. The cell gets each value of lower..upper in turn (nothing when upper < lower); the
//    counter stops at upper instead of stepping past it, so INT32_MAX ends its loop.
// 2. A sum starts at 0 and a product at 1 and they accumulate in loop order, so an empty
//    level contributes 0 to a sum and 1 to a product.
// 3. Progress (not for formula bounds): 0 on entry, 100*(i - lower)/(upper - lower) after
//    each step i of the outermost index; with equal bounds it stays 0.
// 4. Formula bounds are evaluated on entering their level with the outer indices set and
//    truncated toward zero; a value that is not a number, infinite, or outside the 32-bit
//    range faults as invalid operation.
#include "numeric/method_support.h"

namespace kvtf {

namespace {

using numeric::index_bound;
using numeric::progress_scale;
using numeric::report_progress;
using numeric::restoring;
using numeric::SavedCell;

struct Add {
  static constexpr long double kEmpty = 0;
  static long double apply(long double acc, long double v) { return acc + v; }
};
struct Multiply {
  static constexpr long double kEmpty = 1;
  static long double apply(long double acc, long double v) { return acc * v; }
};

// value() for every index lo..hi written into the cell, after_step(i) after each.
// The counter stops at hi before it would step past it, so it never overflows, and stays
// 32 bits wide (a 64-bit counter costs registers the loop around the call does not have).
template <class Op, class Value, class AfterStep>
inline __attribute__((always_inline)) long double over_range(int32_t* cell, int32_t lo, int32_t hi,
                                                             Value value, AfterStep after_step) {
  long double acc = Op::kEmpty;
  if (hi < lo) return acc;
  for (int32_t i = lo;; ++i) {
    *cell = i;
    acc = Op::apply(acc, value());
    after_step(i);
    if (i == hi) break;
  }
  return acc;
}

inline void stop_point(const std::stop_token& stop) {
  if (stop.stop_requested()) throw ETaskStopped();
}

// Levels over the index cells, one recursion frame per index; each frame saves and restores
// its own cell.
template <class Op>
struct IndexLevels {
  std::span<const int32_t> lower, upper;  // numeric bounds
  std::span<const Formula> bounds;        // formula bounds
  std::span<int32_t> index;
  Formula f;
  const std::stop_token* stop;

  template <class Inner>
  long double run(int32_t* cell, int32_t lo, int32_t hi, bool outermost, Inner inner) {
    const int32_t saved = *cell;
    const double scale = progress_scale(int64_t{hi} - lo);
    long double result;
    try {
      result = over_range<Op>(cell, lo, hi, inner, [&](int32_t i) {
        stop_point(*stop);
        if (outermost) report_progress(static_cast<double>(int64_t{i} - lo) * scale);
      });
    } catch (const ETaskStopped&) {
      *cell = saved;
      throw;
    }
    *cell = saved;
    return result;
  }

  // Indices i..0 with numeric bounds, the last one outermost.
  long double numeric(std::size_t i) {
    const bool outermost = i + 1 == index.size();
    if (i == 0) return run(&index[0], lower[0], upper[0], outermost, f);
    return run(&index[i], lower[i], upper[i], outermost, [this, i] { return numeric(i - 1); });
  }

  // Indices i..d-1 with formula bounds, the first one outermost; no progress.
  long double bounded(std::size_t i) {
    const int32_t lo = index_bound(bounds[2 * i]());
    const int32_t hi = index_bound(bounds[2 * i + 1]());
    if (i + 1 == index.size()) return run(&index[i], lo, hi, false, f);
    return run(&index[i], lo, hi, false, [this, i] { return bounded(i + 1); });
  }
};

// With no index at all there is one term, f itself.
template <class Op>
long double nested_numeric(std::span<const int32_t> lower, Formula f, std::span<int32_t> index,
                           std::span<const int32_t> upper, const std::stop_token& stop) {
  report_progress(0);
  if (lower.size() != index.size() || upper.size() != index.size()) return 0;
  if (index.empty()) return f();
  IndexLevels<Op> levels{lower, upper, {}, index, f, &stop};
  return levels.numeric(index.size() - 1);
}

template <class Op>
long double nested_bounded(std::span<const Formula> bounds, Formula f, std::span<int32_t> index,
                           const std::stop_token& stop) {
  if (bounds.size() != 2 * index.size()) return Op::kEmpty;
  if (index.empty()) return f();
  IndexLevels<Op> levels{{}, {}, bounds, index, f, &stop};
  return levels.bounded(0);
}

}  // namespace

long double TMathLib::Sum1(Formula f, int32_t* n, int32_t n0, int32_t n1) {
  const SavedCell<int32_t> saved_n(n);
  report_progress(0);
  const double scale = progress_scale(int64_t{n1} - n0);
  return restoring(
      [&] {
        return over_range<Add>(n, n0, n1, f, [&](int32_t i) {
          stop_point(stop_);
          report_progress(static_cast<double>(int64_t{i} - n0) * scale);
        });
      },
      saved_n);
}

long double TMathLib::Sum2(Formula f, int32_t* n, int32_t* k, int32_t n0, int32_t n1, int32_t k0,
                           int32_t k1) {
  const SavedCell<int32_t> saved_n(n), saved_k(k);
  report_progress(0);
  const double scale = progress_scale(int64_t{n1} - n0);
  return restoring(
      [&] {
        return over_range<Add>(
            n, n0, n1,
            [&] { return over_range<Add>(k, k0, k1, f, [&](int32_t) { stop_point(stop_); }); },
            [&](int32_t i) {
              stop_point(stop_);
              report_progress(static_cast<double>(int64_t{i} - n0) * scale);
            });
      },
      saved_n, saved_k);
}

long double TMathLib::Sum3(Formula f, int32_t* n, int32_t* k, int32_t* m, int32_t n0, int32_t n1,
                           int32_t k0, int32_t k1, int32_t m0, int32_t m1) {
  const SavedCell<int32_t> saved_n(n), saved_k(k), saved_m(m);
  report_progress(0);
  const double scale = progress_scale(int64_t{n1} - n0);
  const auto inner_step = [&](int32_t) { stop_point(stop_); };
  return restoring(
      [&] {
        return over_range<Add>(
            n, n0, n1,
            [&] {
              return over_range<Add>(
                  k, k0, k1, [&] { return over_range<Add>(m, m0, m1, f, inner_step); },
                  inner_step);
            },
            [&](int32_t i) {
              stop_point(stop_);
              report_progress(static_cast<double>(int64_t{i} - n0) * scale);
            });
      },
      saved_n, saved_k, saved_m);
}

long double TMathLib::SumN(std::span<const int32_t> lower, Formula f, std::span<int32_t> index,
                           std::span<const int32_t> upper) {
  return nested_numeric<Add>(lower, f, index, upper, stop_);
}

long double TMathLib::ProductN(std::span<const int32_t> lower, Formula f, std::span<int32_t> index,
                               std::span<const int32_t> upper) {
  return nested_numeric<Multiply>(lower, f, index, upper, stop_);
}

long double TMathLib::SumNF(std::span<const Formula> bounds, Formula f, std::span<int32_t> index) {
  return nested_bounded<Add>(bounds, f, index, stop_);
}

long double TMathLib::ProductNF(std::span<const Formula> bounds, Formula f,
                                std::span<int32_t> index) {
  return nested_bounded<Multiply>(bounds, f, index, stop_);
}

}  // namespace kvtf
