// The matrix tests' fixture: a library object, the linear solver's method chosen per test
// and put back afterwards, and helpers that print matrices in failure messages.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "matrix/matrix_lib.h"
#include "numeric/math_lib.h"

namespace kvtf {

inline void PrintTo(const Matrix& m, std::ostream* os) {
  *os << "[";
  for (int i = 0; i < m.rows(); ++i) {
    *os << (i ? "; " : "");
    for (int j = 0; j < m.cols(); ++j) *os << (j ? " " : "") << static_cast<double>(m[i][j]);
  }
  *os << "]";
}

namespace matrix_testing {

enum class Method { Gauss = MathParam::GaussBackSubstitution, Jordan = MathParam::GaussJordan };

inline const char* name(Method m) { return m == Method::Gauss ? "Gauss" : "Jordan"; }
constexpr Method kMethods[] = {Method::Gauss, Method::Jordan};

class MatrixTest : public ::testing::Test {
 protected:
  ~MatrixTest() override { TMathLib::SetParameter(MathParam::LinearMethod, saved_method_); }

  void use(Method m) { TMathLib::SetParameter(MathParam::LinearMethod, static_cast<int>(m)); }

  TMatrixLib lib;

 private:
  long double saved_method_ = TMathLib::Parameter(MathParam::LinearMethod);
};

}  // namespace matrix_testing
}  // namespace kvtf
