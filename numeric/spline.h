// A natural cubic spline as the library builds it (TMathLib::SplineBuild) and evaluates it:
// on interval i, between knots[i] and knots[i+1], the cubic
// a3[i]*t^3 + a2[i]*t^2 + a1[i]*t + a0[i] in t = x - knots[i].
#pragma once

#include <vector>

namespace kvtf {

struct TSplain {
  std::vector<long double> a0, a1, a2, a3;  // n each
  std::vector<long double> knots;           // n + 1, ascending, no two equal
  int last = -1;                            // n - 1; -1 for no spline
};

// The most intervals of a spline: a million, some 60 MB of coefficients and knots.
inline constexpr int kMaxSplineKnots = 1'000'000;

}  // namespace kvtf
