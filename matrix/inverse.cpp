// The inverse by Gauss-Jordan elimination beside the identity, with partial pivoting. In: a
// square matrix (taken by value); out: A^-1 and det A, or nothing when A is singular.
//
// R starts as the identity. For k = 0 .. n-1: pivot search over column k of A at or below
// the diagonal (rows are exchanged in A and R alike; each exchange flips the sign);
// product *= a[k][k]; row k of A from column k and the whole row k of R are scaled by
// 1/a[k][k]; every other row i loses f = a[i][k] times row k, in A from column k, in R
// entirely. A becomes the identity and R its inverse.
#include <stdexcept>

#include "matrix/pivot.h"

namespace kvtf {

using matrix_detail::find_pivot;
using matrix_detail::PivotRule;

std::optional<Matrix> TMatrixLib::MatInverse(Matrix a, long double& determinant) const {
  if (!a.square()) throw std::invalid_argument("inverse of a matrix that is not square");
  const int n = a.rows();
  Matrix r = MatIdentity(n, 1);
  long double product = 1;
  int sign = 1;
  for (int k = 0; k < n; ++k) {
    const auto pivot = find_pivot(a, k, PivotRule::LargestInColumn, {nullptr, &r}, nullptr);
    if (!pivot.found) return std::nullopt;
    if (pivot.exchanges) sign = -sign;
    const long double d = a[k][k];
    product *= d;
    const long double p = 1 / d;
    long double* ak = a[k];
    long double* rk = r[k];
    for (int j = k; j < n; ++j) ak[j] *= p;
    for (int j = 0; j < n; ++j) rk[j] *= p;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      long double* ai = a[i];
      long double* ri = r[i];
      const long double f = ai[k];
      if (f == 0) continue;
      for (int j = k; j < n; ++j) ai[j] -= f * ak[j];
      for (int j = 0; j < n; ++j) ri[j] -= f * rk[j];
    }
  }
  determinant = sign < 0 ? -product : product;
  return r;
}

std::optional<Matrix> TMatrixLib::MatInverseOnly(Matrix a) const {
  long double determinant = 0;
  return MatInverse(std::move(a), determinant);
}

}  // namespace kvtf
