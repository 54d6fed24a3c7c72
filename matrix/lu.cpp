// Crout LU decomposition. In: a square matrix (taken by value); out: L with the pivots on
// its diagonal and U with a unit diagonal, and the rows exchanged on the way, or nothing
// when a pivot stays zero (the matrix is singular).
//
// Rows are exchanged only at an exact zero pivot, for the first row below with a nonzero
// element, so that L and U are those of A itself whenever A has them.
// For j = 0 .. n-1: pivot search when a[j][j] = 0; L[j][j] = a[j][j]; row j of A from
// column j is scaled by 1/a[j][j]; every row k > j loses a[k][j] times row j in columns
// j+1 .. n-1 (a[k][j] stays: it is L[k][j]). Afterwards the part of A below the diagonal is
// L's (moved there and zeroed), and A with its unit diagonal is U. A row exchange moves
// whole rows, the parts of L already made included, so L·U is A with those rows exchanged.
#include <stdexcept>

#include "matrix/pivot.h"

namespace kvtf {

using matrix_detail::find_pivot;
using matrix_detail::PivotRule;

std::optional<LUFactors> TMatrixLib::MatLU(Matrix a) const {
  if (!a.square()) throw std::invalid_argument("LU of a matrix that is not square");
  const int n = a.rows();
  LUFactors f{Matrix(n, n), Matrix(), {}};
  for (int j = 0; j < n; ++j) {
    if (!find_pivot(a, j, PivotRule::FirstNonzero, {}, nullptr, &f.rowExchanges).found)
      return std::nullopt;
    const long double d = a[j][j];
    const long double p = 1 / d;
    long double* rj = a[j];
    for (int c = j; c < n; ++c) rj[c] *= p;
    for (int k = j + 1; k < n; ++k) {
      long double* rk = a[k];
      const long double m = rk[j];
      if (m == 0) continue;
      for (int c = j + 1; c < n; ++c) rk[c] -= m * rj[c];
    }
    f.L[j][j] = d;
  }
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < i; ++c) {
      f.L[i][c] = a[i][c];
      a[i][c] = 0;
    }
  }
  f.U = std::move(a);
  return f;
}

}  // namespace kvtf
