// The engine as the calculator sets it up, for the benchmarks: the calculator's own setup,
// whose cells x and y are the benchmarks' variables.
#pragma once

#include "calc/engine_setup.h"
#include "calc/scientific.h"

using kvtf::kPi;

inline kvtf::FormulaCells& calculator_cells() {
  static kvtf::FormulaCells cells;
  return cells;
}

inline void use_calculator_setting() { kvtf::set_up_calculator_engine(calculator_cells()); }
