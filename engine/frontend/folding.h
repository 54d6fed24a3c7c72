// Compile-time arithmetic on constants. A division by zero or an overflow while folding
// raises the same typed fault as it would at run time.
#pragma once

namespace kvtf::engine {

long double fold_add(long double a, long double b);
long double fold_sub(long double a, long double b);
long double fold_mul(long double a, long double b);
long double fold_div(long double a, long double b);

}  // namespace kvtf::engine
