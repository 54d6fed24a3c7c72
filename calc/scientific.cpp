// Roots, factorials and combinations for the keys; the products stop at the first
// overflow, so a huge argument faults instead of looping for ever.
#include "calc/scientific.h"

#include <cmath>

#include "platform/guarded_call.h"

namespace kvtf {
namespace {

bool is_whole(long double x) { return std::isfinite(x) && x == std::trunc(x); }

long double finite_or_fault(long double r) {
  if (!std::isfinite(r)) throw_fault(std::isnan(r) ? FaultKind::InvalidOperation : FaultKind::Overflow);
  return r;
}

}  // namespace

long double real_root(long double a, long double b) {
  return finite_or_fault(guarded([a, b]() -> long double {
    if (is_whole(a)) {
      if (b == 0) return 0;
      if (b < 0) {
        if (std::fmod(a, 2.0L) == 0) throw_fault(FaultKind::InvalidOperation);
        return -std::exp2(std::log2(-b) / a);
      }
    }
    return std::exp2(std::log2(b) / a);
  }));
}

long double factorial(long double x) {
  if (!is_whole(x) || x < 0) throw_fault(FaultKind::InvalidOperation);
  return finite_or_fault(guarded([x]() -> long double {
    long double p = 1;
    for (long double i = 2; i <= x; ++i) {
      p *= i;
      if (!std::isfinite(p)) break;
    }
    return p;
  }));
}

long double combinations(long double n, long double m) {
  if (!is_whole(n) || !is_whole(m) || n < 0 || m < 0 || m > n)
    throw_fault(FaultKind::InvalidOperation);
  return finite_or_fault(guarded(
      [n, m]() -> long double { return factorial(n) / (factorial(m) * factorial(n - m)); }));
}

}  // namespace kvtf
