// Number texts of the dialog windows: a value in the general format, "." as the decimal
// separator whatever the locale.
#pragma once

#include <string>

namespace kvtf {

inline constexpr int kGeneralDigits = 15;

// v rounded to 15 significant digits, trailing zeros dropped: fixed notation from 1E-5 up
// to 15 integer digits ("19", "-0.25", "0.00001"), else scientific with "E", an optional
// "-" and the exponent without leading zeros ("1E20", "1.5E-7"). "INF", "-INF", "NAN" for
// values that are not finite.
std::string format_general(long double v);

}  // namespace kvtf
