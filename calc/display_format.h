// The main display's number texts: a computed value rendered for the display, and a
// display text read back as a number.
#pragma once

#include <string>
#include <string_view>

namespace kvtf {

inline constexpr long double kMaxShown = 9.999999999999E+99L;
inline constexpr long double kMinShown = 9.999999999999E-100L;
inline constexpr int kShownDigits = 15;
inline constexpr std::string_view kEnDash = "\u2013";

// The display text of v, for |v| <= kMaxShown: 15 significant digits, fixed notation
// from 0.00001 up to 15 integer digits, else scientific; digits past the fifteenth
// character of the mantissa dropped, a trailing point on whole numbers, an en dash for
// minus, and a signed two-digit exponent (1.5E–07, 1.E+20).
std::string format_display(long double v);

// The number a display text shows: one trailing "." dropped, en dashes read as minus,
// "." as decimal separator. Text that is no number reads as 0.
long double ToFloat(std::string_view text);

// Replaces every '-' with the en dash of the display.
std::string with_en_dashes(std::string_view text);

}  // namespace kvtf
