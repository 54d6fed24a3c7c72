// What the matrix window tests share: a recording host and the linear solver's method,
// which the windows set, put back after each test.
#pragma once

#include "numeric/math_lib.h"
#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {

class LinearMethodRestored {
 public:
  ~LinearMethodRestored() { TMathLib::SetParameter(MathParam::LinearMethod, saved_); }

 private:
  long double saved_ = TMathLib::Parameter(MathParam::LinearMethod);
};

}  // namespace kvtf::testing
