// The hyperbolic functions and their inverses exactly as generated code computes them, for
// callers outside the engine (the calculator's keys): x in, the run-time routine's value
// out. Faults are the routine's x87 faults, so call them guarded.
#pragma once

namespace kvtf::engine {

long double routine_sinh(long double x);
long double routine_cosh(long double x);
long double routine_tanh(long double x);
long double routine_cotanh(long double x);
long double routine_arcsinh(long double x);
long double routine_arccosh(long double x);
long double routine_arctanh(long double x);
long double routine_arccotanh(long double x);

}  // namespace kvtf::engine
