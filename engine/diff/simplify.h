// The tests behind the local simplifications: whether a text is 0, 1, -1 or a number,
// and how computed numbers are written back into derivative texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvtf::engine::diff {

// Enclosing "(...)" and "-(...)" removed repeatedly; `negative` when an odd number of
// signs were removed.
struct NormalisedText {
  std::string_view text;
  bool negative = false;
};
NormalisedText normalise_text(std::string_view text);

bool is_zero(std::string_view text);       // normalises to "0", whatever the sign
bool is_one(std::string_view text);        // normalises to "1" with no sign left over
bool is_minus_one(std::string_view text);  // normalises to "1" with a sign left over

// The value when the normalised text is a decimal number ("." separator, optional sign
// and exponent), carrying the removed signs; nothing otherwise. A number too large for
// an extended real raises DiffCalcError(overflow).
std::optional<long double> text_number(std::string_view text);

// The shortest text that reads back to the same extended value, with a sign-free
// exponent written "1e20" so the engine reads it as one number. An infinite or NaN
// value raises DiffCalcError.
std::string format_number(long double value);

// a * b, raising DiffCalcError(overflow) when the product leaves the extended range.
long double checked_product(long double a, long double b);

}  // namespace kvtf::engine::diff
