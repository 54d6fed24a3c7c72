// The calculator's formula variables: the memory cells that compiled formulas read and
// the numerical methods write, and their names and type codes (engine_setup.h registers them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/extended10.h"
#include "platform/length_prefixed_array.h"

namespace kvtf {

struct FormulaCells {
  long double memory[7] = {};  // A..G
  long double x = 0, y = 0, z = 0, t = 0;
  int32_t n = 0, k = 0, m = 0;
  Extended10 ys[99] = {};  // y1..y99, consecutive 10-byte cells
  int32_t ns[99] = {};     // n1..n99
  // The data lists as the engine sees them: an empty list is one element holding 0.
  LengthPrefixedArray<Extended10> xs_list{Extended10(0.0L)};
  LengthPrefixedArray<Extended10> ys_list{Extended10(0.0L)};
  Extended10* xs_data = xs_list.data();  // the variables "Xs" and "Ys" hold these pointers
  Extended10* ys_data = ys_list.data();
};

// Every formula variable of the calculator: its name, its cell and its interface type
// code (29 extended, 27 integer, 71 array of extended values).
void for_each_formula_variable(
    FormulaCells& cells, const std::function<void(const std::string&, void*, int32_t)>& visit);

}  // namespace kvtf
