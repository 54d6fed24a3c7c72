// The calculator's scientific functions of extended values. Each throws a Fault when
// its argument is outside its domain or the result overflows.
#pragma once

namespace kvtf {

// The a-th root of b, as the formula engine's "root": for whole a, b = 0 gives 0, an odd
// a takes negative b, an even a faults on negative b; otherwise 2^(log2 b / a).
long double real_root(long double a, long double b);

// x! for whole x >= 0, as a product in extended precision.
long double factorial(long double x);

// Combinations of n things taken m at a time: n! / (m! (n - m)!).
long double combinations(long double n, long double m);

}  // namespace kvtf
