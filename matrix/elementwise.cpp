// The element-by-element routines: sums, the scaled sum, scaling, transpose, trace and the
// identity. In: matrices of one shape (checked: a mismatch throws); out: fresh matrices.
#include <stdexcept>

#include "matrix/matrix_lib.h"

namespace kvtf {
namespace {

// Applies f to each pair of elements at the same position; the shape check comes first, so a 2×3
// and a 3×2 throw although both hold six elements.
template <class F>
Matrix combine(const Matrix& a, const Matrix& b, F f) {
  if (!a.same_shape(b)) throw std::invalid_argument("matrix shapes differ");
  Matrix c(a.rows(), a.cols());
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) c[i][j] = f(a[i][j], b[i][j]);
  return c;
}

}  // namespace

Matrix TMatrixLib::MatAdd(const Matrix& a, const Matrix& b) const {
  return combine(a, b, [](long double x, long double y) { return x + y; });
}

Matrix TMatrixLib::MatSub(const Matrix& a, const Matrix& b) const {
  return combine(a, b, [](long double x, long double y) { return x - y; });
}

// Each element is x + c·y: with x = 2, y = 3 and c = 0.5 it becomes 3.5.
Matrix TMatrixLib::MatAddScaled(const Matrix& a, const Matrix& b, long double c) const {
  return combine(a, b, [c](long double x, long double y) { return x + c * y; });
}

Matrix TMatrixLib::MatScale(const Matrix& a, long double c) const {
  Matrix r(a.rows(), a.cols());
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) r[i][j] = c * a[i][j];
  return r;
}

// The result has the swapped shape, so a 2×3 gives a 3×2 and a[0][2] lands in t[2][0].
Matrix TMatrixLib::MatTranspose(const Matrix& a) const {
  Matrix t(a.cols(), a.rows());
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) t[j][i] = a[i][j];
  return t;
}

long double TMatrixLib::MatTrace(const Matrix& a) const {
  // A 0×0 matrix counts as square, and its trace is 0.
  if (!a.square()) throw std::invalid_argument("trace of a matrix that is not square");
  long double s = 0;
  for (int i = 0; i < a.rows(); ++i) s += a[i][i];
  return s;
}

Matrix TMatrixLib::MatIdentity(int n, long double v) const {
  // The constructor fills with zeros, so only the diagonal needs setting; a negative n throws
  // std::length_error there.
  Matrix m(n, n);
  for (int i = 0; i < n; ++i) m[i][i] = v;
  return m;
}

}  // namespace kvtf
