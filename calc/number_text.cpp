#include "calc/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace kvtf {
namespace {

locale_t c_locale() {
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

std::optional<long double> read_decimal(std::string_view text) {
  std::string t(text);
  if (const size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
  if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.'))
    return std::nullopt;
  // Only plain decimals: no "nan", "inf" or hexadecimal forms.
  for (char ch : t)
    if (!std::isdigit(static_cast<unsigned char>(ch)) && std::strchr("+-.eE", ch) == nullptr) return std::nullopt;
  char* end = nullptr;
  const long double v = strtold_l(t.c_str(), &end, c_locale());
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string shortest_text(long double v) {
  auto reads_back = [v](const char* text) { return strtold_l(text, nullptr, c_locale()) == v; };
  char general[64], fixed[96];
  // Every text of d digits is one of d + 1 digits too, so the nearest text of d + 1 digits
  // is at least as near: whether the text reads back only turns from no to yes as the
  // digits grow, and halving finds the fewest in five tries instead of up to twenty.
  int low = 1, high = 21;  // the fewest lies in [low, high]; 21 always reads back
  while (low < high) {
    const int digits = (low + high) / 2;
    std::snprintf(general, sizeof general, "%.*Lg", digits, v);
    if (reads_back(general))
      high = digits;
    else
      low = digits + 1;
  }
  const int digits = low;
  std::snprintf(general, sizeof general, "%.*Lg", digits, v);
  if (v == 0 || !std::isfinite(v) || std::fabs(v) >= 1e21L) return general;
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const int decimals = std::max(0, digits - 1 - exponent);
  std::snprintf(fixed, sizeof fixed, "%.*Lf", decimals, v);
  return reads_back(fixed) && std::strlen(fixed) <= std::strlen(general) ? fixed : general;
}

}  // namespace kvtf
