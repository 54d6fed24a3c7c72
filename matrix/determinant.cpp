// The determinant by Gauss elimination with partial pivoting. In: a square matrix (taken by
// value, eliminated in place); out: det A, 0 when a column has no pivot.
//
// For k = 0 .. n-1: pivot search (largest magnitude in column k at or below the diagonal;
// a real exchange flips the sign); product *= a[k][k]; row k from column k is scaled by
// 1/a[k][k]; every row i > k loses a[i][k] times row k in columns k+1 .. n-1. The result
// is the product times the sign.
#include <stdexcept>

#include "matrix/pivot.h"

namespace kvtf {

using matrix_detail::find_pivot;
using matrix_detail::PivotRule;

long double TMatrixLib::MatDeterminant(Matrix a) const {
  if (!a.square()) throw std::invalid_argument("determinant of a matrix that is not square");
  const int n = a.rows();
  long double product = 1;
  int sign = 1;
  for (int k = 0; k < n; ++k) {
    const auto pivot = find_pivot(a, k, PivotRule::LargestInColumn, {}, nullptr);
    if (!pivot.found) return 0;
    if (pivot.exchanges) sign = -sign;
    const long double d = a[k][k];
    product *= d;
    const long double p = 1 / d;
    long double* rk = a[k];
    for (int j = k; j < n; ++j) rk[j] *= p;
    for (int i = k + 1; i < n; ++i) {
      long double* ri = a[i];
      const long double f = ri[k];
      if (f == 0) continue;
      for (int j = k + 1; j < n; ++j) ri[j] -= rk[j] * f;
    }
  }
  return sign < 0 ? -product : product;
}

}  // namespace kvtf
