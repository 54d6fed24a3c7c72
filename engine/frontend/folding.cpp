// Guarded constant arithmetic.
#include "engine/frontend/folding.h"

#include "platform/guarded_call.h"

namespace kvtf::engine {

long double fold_add(long double a, long double b) { return guarded([a, b] { return a + b; }); }
long double fold_sub(long double a, long double b) { return guarded([a, b] { return a - b; }); }
long double fold_mul(long double a, long double b) { return guarded([a, b] { return a * b; }); }
long double fold_div(long double a, long double b) { return guarded([a, b] { return a / b; }); }

}  // namespace kvtf::engine
