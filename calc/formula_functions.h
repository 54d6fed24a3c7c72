// The functions the calculator adds to the formula language: "rad" and "deg" convert
// angles, "splain" evaluates the current spline (numeric/current_spline.h). Generated code calls them
// with the address of their argument (an extended value) on the CPU stack.
#pragma once

#include "engine/interface/quorvex_lib.h"
#include "platform/extended10.h"

namespace kvtf {

long double QX_STDCALL degrees_to_radians(const Extended10* argument);
long double QX_STDCALL radians_to_degrees(const Extended10* argument);
long double QX_STDCALL spline_value(const Extended10* argument);

// Registers the three functions and their alias names with the engine.
void register_formula_functions();

}  // namespace kvtf
