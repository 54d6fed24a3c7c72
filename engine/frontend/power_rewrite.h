// The operators "^" and "!" as calls: x! becomes fact(x) and a^b becomes power(a,b),
// the last operator first, so that power is right-associative.
#pragma once

#include <string>
#include <string_view>

namespace kvtf::engine {

// Rewrites every depth-0 "!" and then every depth-0 "^" of a level text. An empty base or
// exponent raises MISSING ARGUMENT with the whole text.
std::string rewrite_power_and_factorial(std::string_view text);

}  // namespace kvtf::engine
