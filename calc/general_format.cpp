// The general format of the dialogs: the 15 digits of the value's decimal rounding, then
// fixed or scientific notation by its exponent.
#include "calc/general_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace kvtf {

std::string format_general(long double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";  // -0 too

  // "%.14Le" in the C numeric locale: d.dddddddddddddde[+-]x, rounded to 15 digits.
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  const locale_t previous = uselocale(c_locale);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", kGeneralDigits - 1, std::fabs(v));
  uselocale(previous);

  const std::string s(buf);
  const size_t e = s.find('e');
  const int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = v < 0 ? "-" : "";
  if (exponent < -5 || exponent >= kGeneralDigits) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    text += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole)
      text += digits + std::string(whole - digits.size(), '0');
    else
      text += digits.substr(0, whole) + "." + digits.substr(whole);
  }
  return text;
}

}  // namespace kvtf
