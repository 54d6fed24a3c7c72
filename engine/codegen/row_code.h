// The function table with its code: the language's rows with routine addresses, clobber
// masks and inline x87 code, and the cells that inline code addresses.
#pragma once

#include <cstdint>

#include "engine/language/function_table.h"

namespace kvtf::engine {

// Rows 0..112 ready for code generation: the language's rows with routine addresses,
// inline code, clobber masks and the depths of the inline powers.
TArrayFuncList build_function_table();

// Process-lifetime cells that inline rows address (and the code generator may too, for its
// truncating conversions): the extended constant pi/2 of "arccotan", the control words
// of "trunc" and "frac", the int32 scratch cell of "@@I2PWR" and the double 1.0 that the
// negative inline powers divide.
struct TableCells {
  const long double* half_pi;  // the first 10 bytes are the extended value
  const uint16_t* truncating_control_word;
  const uint16_t* normal_control_word;
  int32_t* scratch;
  const double* one;
};
const TableCells& table_cells();

// The routine of an array aggregate row (kRowSumV..kRowNormV, kRowProdV) for an element
// format (1 float, 2 double, 3 extended, 4 or 10 int32); 0 for any other row or format.
uint32_t array_aggregate_routine(int32_t row, int32_t element_format);

// Extra x87 depth of the inline power x^k, |k| = 3..16.
int32_t inline_power_depth(int32_t k);

}  // namespace kvtf::engine
