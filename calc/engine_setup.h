// The engine as the calculator sets it up at start-up: its formula variables, "pi", the
// differentiation variable, 80-bit level values and constants, and its functions. The
// calculator, kvtf-cli, the benchmarks and the tests all start from this one setup.
#pragma once

#include "calc/formula_cells.h"

namespace kvtf {

// Registers `cells` (which must outlive every formula compiled against them) and the
// rest of the calculator's setting through the engine interface. Calling it again with
// other cells moves the variables to them; the functions stay registered once.
void set_up_calculator_engine(FormulaCells& cells);

}  // namespace kvtf
