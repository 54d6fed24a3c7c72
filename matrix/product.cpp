// Matrix products and integer powers. In: A (m×k) and B (k×p), or a square A and a
// degree; out: A·B, or A^k, in extended precision.
//
// MatMul: C[i][j] = sum over l of B[l][j]·A[i][l], added in the order of l. The loops run
// i, l, j so that the inner loop walks rows of B and C; each C[i][j] still receives its
// terms in the order of l.
// MatPower: binary powering from the lowest bit: the running square A^(2^t) multiplies the
// result for every set bit t of k, and is squared only while higher bits remain.
#include <stdexcept>

#include "matrix/matrix_lib.h"

namespace kvtf {
namespace {

Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix c(a.rows(), b.cols());
  const int inner = a.cols(), p = b.cols();
  for (int i = 0; i < a.rows(); ++i) {
    long double* ci = c[i];
    for (int l = 0; l < inner; ++l) {
      const long double f = a[i][l];
      const long double* bl = b[l];
      for (int j = 0; j < p; ++j) ci[j] += bl[j] * f;
    }
  }
  return c;
}

}  // namespace

std::optional<Matrix> TMatrixLib::MatMul(const Matrix& a, const Matrix& b) {
  if (a.cols() != b.rows()) {
    error_ = {kMatMulErrorCode, kMatMulErrorText};
    return std::nullopt;
  }
  return multiply(a, b);
}

Matrix TMatrixLib::MatPower(const Matrix& a, uint32_t k) const {
  if (!a.square()) throw std::invalid_argument("power of a matrix that is not square");
  if (k == 0) return MatIdentity(a.rows(), 1);
  std::optional<Matrix> result;
  Matrix square = a;
  for (;;) {
    if (k & 1u) result = result ? multiply(*result, square) : square;
    k >>= 1;
    if (k == 0) break;
    square = multiply(square, square);
  }
  return std::move(*result);
}

}  // namespace kvtf
