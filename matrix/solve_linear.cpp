// The linear solver: A·x = b by Gauss elimination with back substitution (method 105) or by
// Gauss-Jordan elimination (method 104), chosen by parameter 106 of the numeric store, with
// partial pivoting. In: A (n×n) and b (n), taken by value; out: x and det A, or nothing
// when A is singular.
//
// Method 105:
// 1. The column-exchange record is emptied; product = 1, sign = 1.
// 2. For k = 0 .. n-1: pivot search (largest magnitude in column k at or below the
//    diagonal, rows of A and b exchanged together; a column exchange when the column has
//    no nonzero element, recorded); product *= a[k][k]; row k from column k and b[k] are
//    scaled by 1/a[k][k]; every row i > k loses a[i][k] times row k in columns k+1 .. n-1
//    and b[i] loses a[i][k]·b[k].
// 3. Back substitution: x[n-1] = b[n-1]; x[i] = b[i] - sum over j = n-1 down to i+1 of
//    x[j]·a[i][j].
// Method 104: for k = 0 .. n-1 the same pivot search and scaling, then every row i != k
// loses f = a[i][k] times row k from column k, and b[i] loses f·b[k]; b is then x.
// Both: det = product·sign; the recorded column exchanges are undone on x, last first, as
// x holds the unknowns in the exchanged order.
#include <stdexcept>

#include "matrix/pivot.h"
#include "numeric/math_lib.h"

namespace kvtf {

using matrix_detail::find_pivot;
using matrix_detail::PivotRule;

namespace {

// Row k (from column k) and b[k] divided by the pivot, which goes into the product.
void scale_pivot_row(Matrix& a, Vector& b, int k, long double& product) {
  const int n = a.cols();
  const long double d = a[k][k];
  product *= d;
  const long double p = 1 / d;
  long double* rk = a[k];
  for (int j = k; j < n; ++j) rk[j] *= p;
  b[static_cast<size_t>(k)] *= p;
}

}  // namespace

std::optional<Vector> TMatrixLib::SolveLinear(Matrix a, Vector b, long double& determinant) {
  if (!a.square() || b.size() != static_cast<size_t>(a.rows()))
    throw std::invalid_argument("linear system of a matrix that is not square");
  const int n = a.rows();
  const bool jordan = TMathLib::Parameter(MathParam::LinearMethod) == MathParam::GaussJordan;
  columnExchanges_.clear();
  long double product = 1;
  int sign = 1;
  for (int k = 0; k < n; ++k) {
    const auto pivot = find_pivot(a, k, PivotRule::LargestInColumn, {&b, nullptr}, &columnExchanges_);
    if (!pivot.found) return std::nullopt;
    if (pivot.exchanges) sign = -sign;
    scale_pivot_row(a, b, k, product);
    const long double* rk = a[k];
    const long double bk = b[static_cast<size_t>(k)];
    for (int i = jordan ? 0 : k + 1; i < n; ++i) {
      if (i == k) continue;
      long double* ri = a[i];
      const long double f = ri[k];
      if (f == 0) continue;
      // Gauss-Jordan also clears column k itself; Gauss leaves it, as back substitution
      // never reads below the diagonal.
      for (int j = jordan ? k : k + 1; j < n; ++j) ri[j] -= rk[j] * f;
      b[static_cast<size_t>(i)] -= bk * f;
    }
  }
  Vector x;
  if (jordan) {
    x = std::move(b);
  } else {
    x.assign(static_cast<size_t>(n), 0);
    for (int i = n - 1; i >= 0; --i) {
      long double s = b[static_cast<size_t>(i)];
      for (int j = n - 1; j > i; --j) s -= x[static_cast<size_t>(j)] * a[i][j];
      x[static_cast<size_t>(i)] = s;
    }
  }
  determinant = sign < 0 ? -product : product;
  for (auto e = columnExchanges_.rbegin(); e != columnExchanges_.rend(); ++e)
    std::swap(x[static_cast<size_t>(e->first)], x[static_cast<size_t>(e->second)]);
  return x;
}

}  // namespace kvtf
