// Renders values for the main display and reads display texts back, independent of
// the process locale (the display always uses ".").
#include "calc/display_format.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace kvtf {
namespace {

// Switches this thread to the C numeric locale for the lifetime of the scope.
class CNumericLocale {
 public:
  // Installs the C numeric locale on this thread and keeps the previous one, which the destructor
  // restores. This way snprintf and strtold use "." whatever the process locale is.
  CNumericLocale() : previous_(uselocale(c_locale())) {}
  ~CNumericLocale() { uselocale(previous_); }

 private:
  static locale_t c_locale() {
    // The locale is created once, on first use, and is shared by every scope.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return c;
  }
  locale_t previous_;
};

}  // namespace

std::string with_en_dashes(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '-')
      out += kEnDash;
    else
      out += c;
  }
  return out;
}

std::string format_display(long double v) {
  // Values too small to show, below kMinShown, display as "0.".
  if (std::fabs(v) < kMinShown) v = 0;
  if (v == 0) return "0.";

  // Round to 15 significant digits first; the notation follows the rounded value.
  char buf[64];
  {
    CNumericLocale c;
    // A precision of 14 gives 15 significant digits. For example, 123.456 prints as
    // "1.23456000000000e+02", which yields exponent 2 and digits "123456" once the point and
    // trailing zeros are dropped.
    std::snprintf(buf, sizeof buf, "%.*Le", kShownDigits - 1, v);
  }
  std::string_view s(buf);
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t e = s.find('e');
  const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string mantissa;
  // Fixed notation covers exponents -5 to 14. 1e20 becomes mantissa "1" and finally "1.E+20".
  bool scientific = exponent < -5 || exponent >= kShownDigits;
  if (scientific) {
    mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
  } else if (exponent >= 0) {
    // With exponent 2 and digits "123456", the integer part takes 3 digits, giving "123.456".
    // Digits "12" with exponent 3 are padded to "1200".
    const size_t int_len = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= int_len) {
      mantissa = digits + std::string(int_len - digits.size(), '0');
    } else {
      mantissa = digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
  } else {
    // For 0.00012 the exponent is -4, giving "0." + "000" + "12" = "0.00012".
    mantissa = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }

  const bool has_point = mantissa.find('.') != std::string::npos;
  // The mantissa keeps at most 15 characters besides its point.
  mantissa.resize(std::min(mantissa.size(), size_t{has_point ? 16u : 15u}));
  if (!has_point) mantissa += '.';

  std::string text = negative ? std::string(kEnDash) + mantissa : mantissa;
  if (scientific) {
    char exp_text[16];
    // "%02d" pads to two digits, so 7 becomes "07", while exponents of 100 or more keep three.
    std::snprintf(exp_text, sizeof exp_text, "%02d", std::abs(exponent));
    text += "E";
    text += exponent < 0 ? std::string(kEnDash) : std::string("+");
    text += exp_text;
  }
  return text;
}

long double ToFloat(std::string_view text) {
  std::string s;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kEnDash.size()) == kEnDash) {
      s += '-';
      i += kEnDash.size();
    } else {
      s += text[i++];
    }
  }
  // The display's trailing point goes, so "12." reads as "12".
  if (!s.empty() && s.back() == '.') s.pop_back();
  CNumericLocale c;
  char* end = nullptr;
  const long double v = std::strtold(s.c_str(), &end);
  // Text with no leading number reads as 0, and characters after a number are ignored.
  return end == s.c_str() ? 0 : v;
}

}  // namespace kvtf
