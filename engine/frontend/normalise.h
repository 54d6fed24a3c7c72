// The text rewrites a formula goes through before it is split: absolute-value bars,
// integer-part and fraction brackets, bracket unification, and the balance check.
#pragma once

#include <string>
#include <string_view>

namespace kvtf::engine {

// The normalised text; raises MISSING "(" or ")" BRACKET with the normalised text.
std::string normalise(std::string_view text, bool extended_syntax);

}  // namespace kvtf::engine
