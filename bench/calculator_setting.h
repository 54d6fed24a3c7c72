// The engine as the calculator sets it up, for the benchmarks: 80-bit value slots, the
// variables x and y in 80-bit cells of the benchmark, and pi.
#pragma once

#include "engine/interface/quorvex_lib.h"

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;

inline void use_calculator_setting(long double& x, long double& y) {
  kvtf::qxSetOption(31, 29, 0);
  kvtf::qxSetVariable(u"x", &x, 29);
  kvtf::qxSetVariable(u"y", &y, 29);
  kvtf::qxSetConstant(u"pi", &kPi, 29);
}
