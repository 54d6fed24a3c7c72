// The hyperbolic routines called from C++: each passes x to its routine through the
// calling thunk of routines.S.
#include "engine/codegen/hyperbolic.h"

#include "engine/codegen/routines.h"

namespace kvtf::engine {

long double routine_sinh(long double x) { return kvtf_call_real1(kvtf_rt_sinh, x); }
long double routine_cosh(long double x) { return kvtf_call_real1(kvtf_rt_cosh, x); }
long double routine_tanh(long double x) { return kvtf_call_real1(kvtf_rt_tanh, x); }
long double routine_cotanh(long double x) { return kvtf_call_real1(kvtf_rt_cotanh, x); }
long double routine_arcsinh(long double x) { return kvtf_call_real1(kvtf_rt_arcsinh, x); }
long double routine_arccosh(long double x) { return kvtf_call_real1(kvtf_rt_arccosh, x); }
long double routine_arctanh(long double x) { return kvtf_call_real1(kvtf_rt_arctanh, x); }
long double routine_arccotanh(long double x) { return kvtf_call_real1(kvtf_rt_arccotanh, x); }

}  // namespace kvtf::engine
