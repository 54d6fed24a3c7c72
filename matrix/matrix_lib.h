// The matrix routines of the numeric library: element-wise sums and scaling, products and
// powers, transpose, trace, identity, determinant, inverse, Crout LU and the linear solver,
// all in extended precision. In: matrices and vectors; out: fresh results, or nothing when
// the matrix is singular or a product's shapes do not fit.
//
// Contract:
// - Shapes are the callers' to check (they say what is wrong in their own words); a call
//   with shapes that do not fit throws std::invalid_argument instead of reading past a row.
//   The product alone refuses a mismatch through the error slot (code 12, "MATRIX_MUL:").
// - The eliminations take their matrix and right-hand side by value and work in place.
// - Nothing here raises a message. Arithmetic runs with the thread's x87 control word: with
//   faults masked (the UI thread) an overflow leaves infinities in the result, which the
//   callers test for.
// - The linear solver's method is parameter 106 of the numeric library's store (105 Gauss
//   with back substitution, 104 Gauss-Jordan), read at each call.
//
// Pivots: SolveLinear, MatDeterminant and MatInverse take the element of largest magnitude
// at or below the diagonal of the current column (partial pivoting), so a small pivot never
// spoils the result; MatLU exchanges rows only at an exact zero pivot, so that L and U are
// those of A itself whenever they exist. A column with no nonzero element at or below the
// diagonal means the matrix is singular.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "matrix/matrix.h"

namespace kvtf {

// The error slot of the library object: 0 and empty while nothing failed.
struct MatrixError {
  int code = 0;
  std::string text;
};

// Two rows or two columns exchanged by a pivot search, 0-based, in the order made.
struct Exchange {
  int first, second;
  bool operator==(const Exchange&) const = default;
};

// Crout form: L lower triangular with the pivots on its diagonal, U upper triangular with
// a unit diagonal; L·U is A with the recorded rows exchanged (none when no pivot was zero).
struct LUFactors {
  Matrix L, U;
  std::vector<Exchange> rowExchanges;
};

class TMatrixLib {
 public:
  static constexpr int kMatMulErrorCode = 12;
  static constexpr const char* kMatMulErrorText = "MATRIX_MUL:";

  // Element by element; A and B of one shape.
  Matrix MatAdd(const Matrix& a, const Matrix& b) const;
  Matrix MatSub(const Matrix& a, const Matrix& b) const;
  Matrix MatAddScaled(const Matrix& a, const Matrix& b, long double c) const;  // A + c·B
  Matrix MatScale(const Matrix& a, long double c) const;
  Matrix MatTranspose(const Matrix& a) const;
  long double MatTrace(const Matrix& a) const;  // A square
  Matrix MatIdentity(int n, long double v) const;

  // A·B, each element summed in extended precision in the order of the inner index; with
  // columns of A != rows of B: the error slot is set and there is no result.
  std::optional<Matrix> MatMul(const Matrix& a, const Matrix& b);
  // A^k for a square A by squaring and multiplying (about 2·log2 k products); A^0 = I.
  Matrix MatPower(const Matrix& a, uint32_t k) const;

  // 0 for a singular matrix.
  long double MatDeterminant(Matrix a) const;
  // A^-1, and det A into `determinant`; nothing (and `determinant` untouched) when singular.
  std::optional<Matrix> MatInverse(Matrix a, long double& determinant) const;
  std::optional<Matrix> MatInverseOnly(Matrix a) const;
  // Nothing when a pivot stays zero after the search (the matrix is singular).
  std::optional<LUFactors> MatLU(Matrix a) const;
  // The solution x of A·x = b (A n×n, b of n) by the method of parameter 106, and det A
  // into `determinant`; nothing (and `determinant` untouched) when A is singular.
  std::optional<Vector> SolveLinear(Matrix a, Vector b, long double& determinant);

  const MatrixError& error() const { return error_; }
  void clearError() { error_ = {}; }
  // The column exchanges of the last SolveLinear, which put the solution back into the
  // order of the unknowns.
  const std::vector<Exchange>& columnExchanges() const { return columnExchanges_; }

 private:
  MatrixError error_;
  std::vector<Exchange> columnExchanges_;
};

}  // namespace kvtf
