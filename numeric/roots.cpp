// Root scanning: two local solvers (Newton on f/f' and a secant through an auxiliary
// point) started at every cell of a grid, and the merge of what they find. In: the formula,
// its variable's cell, f' and f'' as compiled formulas from parameters 115/116 (source 117 =
// 114), the bounds and the step; out: the roots in the order found.
//
// Contract (math_lib.h): called outside a guarded call. Each local search runs inside a
// guard of its own, as do the check function and the two evaluations of a merge, so a
// fault costs one candidate and never the scan. The bounds and cells are worked out under
// the thread's masked control word (a bad bound gives a NaN or an infinity that the checks
// turn away); the cells then run inside one guard of the scan with those guards nested in
// it, and nothing of the scan's own there can fault: only finite values reach the list.
//
// Scan steps:
// 1. lo, hi = the smaller and the larger bound; M = trunc((hi - lo)/step) cells of width
//    (hi - lo)/M; no cell, or more than kMaxScanCells, is error 1 with nothing searched.
// 2. Cell i (1-based) starts at lo + (i - 1)*width: Newton, then the secant from there.
// 3. A failed candidate counts as found when `check` faults at the point reached (a pole).
// 4. A found candidate inside [lo, hi] is merged: the first stored root within parameter
//    108 of it is replaced when |f| is smaller at the candidate; with none that near it is
//    appended. Roots are looked up by value (an ordered index beside the list), so a scan
//    that finds a million roots does not compare each new one with all before it.
// 5. Progress 100*i/M after cell i; the stop token is tested after every cell.
#include <cstdint>
#include <map>

#include "numeric/method_support.h"

namespace kvtf {

namespace {

using numeric::report_progress;
using numeric::SavedCell;

struct Derivatives {
  Formula d1 = nullptr, d2 = nullptr;
};

Formula handle_parameter(int code) {
  const long double v = TMathLib::Parameter(code);
  if (!(v >= 1 && v <= UINT32_MAX)) return nullptr;
  return reinterpret_cast<Formula>(static_cast<uintptr_t>(static_cast<uint32_t>(v)));
}

// f' and f'' of the scanned formula, or nulls when the store holds no handles for them.
Derivatives derivatives() {
  if (TMathLib::Parameter(MathParam::RootDerivativeSource) != MathParam::DerivativesFromHandles)
    return {};
  return {handle_parameter(MathParam::RootFirstDerivative),
          handle_parameter(MathParam::RootSecondDerivative)};
}

// Quiet tests (fxam, no ordered compare): a NaN that a formula returned from a NaN cell
// must not fault in the test that rejects it.
inline bool finite(long double v) { return std::isfinite(v); }

// Newton's method on f/f' from *x, inside the caller's guard. True when |f| <= eps at the
// point before the last step (or f is exactly 0); *x holds the point reached.
bool newton(Formula f, Derivatives d, long double* x, int limit, long double eps) {
  for (int iteration = 0;; ++iteration) {
    if (iteration > limit) return false;  // the first step is not counted
    const long double d1 = d.d1();
    const long double d2 = d.d2();
    const long double v = f();
    if (!finite(v) || !finite(d1) || !finite(d2)) return false;
    if (v == 0) return true;
    const long double next = *x - v / (d1 - d2 * v / d1);
    *x = next;
    if (std::fabs(v) <= eps) return true;
  }
}

// The secant search from *x, inside the caller's guard; *x ends at the point returned in
// `root`. The previous point and value start as the start point and its value.
bool secant(Formula f, Formula d1, long double* x, int limit, long double eps, long double& root) {
  const long double x0 = *x;
  const long double v0 = f();
  root = x0;
  if (!finite(v0)) return false;
  if (v0 == 0) return true;
  const long double slope0 = d1();
  const long double x1 = x0 - v0 / slope0;
  *x = x1;
  const long double f1 = f();
  long double q = (f1 - v0) / (x1 - x0);
  long double next = x0 - v0 / q;
  long double previous = x0, v = v0;
  for (int iteration = 0;; ++iteration) {
    root = next;
    *x = next;
    if (!finite(next)) return false;
    if (std::fabs(next - previous) <= eps) return std::fabs(v) <= eps;
    if (iteration >= limit) return false;
    v = f();
    if (!finite(v)) return false;
    if (v == 0) return true;
    previous = next;
    const long double aux = next - v / q;
    // A step below the resolution of x: no closer point exists, and the slope through it
    // would be 0/0. The search ends here as if the two points had met.
    if (aux == next) return std::fabs(v) <= eps;
    *x = aux;
    q = (f() - v) / (aux - next);
    next = previous - v / q;
  }
}

// Runs one local search under its own guard; a fault is a failure at the point reached.
template <class Search>
long double local_search(long double* x, long double start, int& error, Search search) {
  const SavedCell<long double> saved(x);
  *x = start;
  long double reached = start;
  bool found = false;
  try {
    found = guarded([&] {
      const bool ok = search(reached);
      return ok;
    });
  } catch (const Fault&) {
    reached = *x;  // the point whose evaluation faulted
  }
  saved.restore();
  error = found ? 0 : 1;
  return reached;
}

// The roots found so far: the list (element 0 carries nothing) and its values ordered,
// each with its place in the list.
class RootList {
 public:
  explicit RootList(std::vector<long double>& list) : list_(list) { list_.assign(1, 0.0L); }

  // The first stored root (lowest place) within `delta` of r, or 0 for none.
  std::size_t first_near(long double r, long double delta) const {
    std::size_t first = 0;
    for (auto it = by_value_.lower_bound(r - delta); it != by_value_.end() && it->first < r + delta; ++it) {
      if (std::fabs(r - it->first) < delta && (first == 0 || it->second < first)) first = it->second;
    }
    return first;
  }
  void append(long double r) {
    list_.push_back(r);
    by_value_.emplace(r, list_.size() - 1);
  }
  void replace(std::size_t place, long double r) {
    auto range = by_value_.equal_range(list_[place]);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == place) {
        by_value_.erase(it);
        break;
      }
    }
    list_[place] = r;
    by_value_.emplace(r, place);
  }
  long double operator[](std::size_t place) const { return list_[place]; }
  bool empty() const { return list_.size() == 1; }

 private:
  std::vector<long double>& list_;
  std::multimap<long double, std::size_t> by_value_;
};

}  // namespace

long double TMathLib::NewtonRoot(Formula f, long double* x, int& error, int limit, long double eps,
                                 long double start) {
  const Derivatives d = derivatives();
  if (!d.d1 || !d.d2) {
    error = 1;
    return start;
  }
  return local_search(x, start, error, [&](long double& reached) {
    const bool ok = newton(f, d, x, limit, eps);
    reached = *x;
    return ok;
  });
}

long double TMathLib::SecantRoot(Formula f, long double* x, int& error, int limit, long double eps,
                                 long double start) {
  const Derivatives d = derivatives();
  if (!d.d1) {
    error = 1;
    return start;
  }
  return local_search(x, start, error,
                      [&](long double& reached) { return secant(f, d.d1, x, limit, eps, reached); });
}

void TMathLib::ScanRoots(Formula f, long double* x, std::vector<long double>& roots, Formula check,
                         int& error, long double step, long double upper, long double lower) {
  RootList list(roots);
  error = 1;
  report_progress(0);
  // Outside the guard, under the thread's masked word: bad bounds give inf or NaN here.
  const long double lo = lower < upper ? lower : upper;
  const long double hi = lower < upper ? upper : lower;
  const long double span = hi - lo;
  const long double cells = std::trunc(span / step);
  if (!(cells >= 1 && cells <= kMaxScanCells)) return;
  const auto m = static_cast<int64_t>(cells);
  const long double width = span / static_cast<long double>(m);
  const long double eps = Parameter(MathParam::RootAccuracy);
  const long double delta = Parameter(MathParam::RootMerging);
  const SavedCell<long double> saved(x);

  // Inside the scan's guard every fault must stay inside a nested one: the values that
  // reach the list are finite, and every compare of a value that may be NaN is a quiet one.
  const auto merge = [&](long double r) {
    if (!finite(r) || std::isless(r, lo) || std::isgreater(r, hi)) return;
    const std::size_t near = list.first_near(r, delta);
    if (near == 0) {
      list.append(r);
      return;
    }
    const long double stored = list[near];
    if (r == stored) return;  // the same point: |f| cannot be smaller
    struct Values {
      long double here, there;
    };
    try {
      const Values v = guarded([&] {
        *x = r;
        const long double here = f();
        *x = stored;
        return Values{here, f()};
      });
      if (std::isless(std::fabs(v.here), std::fabs(v.there))) list.replace(near, r);
    } catch (const Fault&) {
    }
  };
  const auto candidate = [&](long double r, int failed) {
    if (failed && check) {
      // Where the check function is undefined the failure marks a pole.
      try {
        guarded([&] {
          *x = r;
          check();
        });
      } catch (const Fault&) {
        failed = 0;
      }
    }
    if (!failed) merge(r);
  };

  // One guard around all cells: a guard entered from the masked word of the thread costs
  // ten times one nested in another (the control word changes twice), and every search and
  // evaluation below has a guard of its own.
  try {
    guarded([&] {
      for (int64_t i = 1; i <= m; ++i) {
        const long double start = lo + static_cast<long double>(i - 1) * width;
        int failed = 0;
        const long double r1 = NewtonRoot(f, x, failed, kRootIterations, eps, start);
        candidate(r1, failed);
        const long double r2 = SecantRoot(f, x, failed, kRootIterations, eps, start);
        candidate(r2, failed);
        if (stop_.stop_requested()) throw ETaskStopped();
        report_progress(100.0 * static_cast<double>(i) / static_cast<double>(m));
      }
    });
  } catch (...) {
    saved.restore();
    throw;
  }
  saved.restore();
  error = list.empty() ? 1 : 0;
}

}  // namespace kvtf
