// Normalising texts for the 0 / 1 / -1 tests, reading and writing numbers.
#include "engine/diff/simplify.h"

#include <charconv>
#include <cmath>

#include "engine/diff/diff_errors.h"

namespace kvtf::engine::diff {
namespace {

// The position of the bracket closing the one at `open`, or npos.
std::size_t closing_of(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [e|E [sign] digits], with at least one mantissa digit.
bool is_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

// Out of range: an overflow when the number is large, zero when it underflows.
bool exceeds_range(std::string_view t) {
  const std::size_t e = t.find_first_of("eE");
  if (e == std::string_view::npos) return true;  // a plain mantissa cannot underflow
  std::string_view exponent = t.substr(e + 1);
  return exponent.empty() || exponent.front() != '-';
}

// Whether every character is a bracket, a sign or one of `kept`: a text that normalises to
// a number holds nothing else. The scan stops at the first other character, so testing a
// long operand costs a few characters instead of unwrapping it bracket by bracket.
bool only_wrapping(std::string_view text, std::string_view kept) {
  for (char c : text)
    if (c != '(' && c != ')' && c != '-' && kept.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

NormalisedText normalise_text(std::string_view text) {
  NormalisedText n{text, false};
  for (;;) {
    std::string_view t = n.text;
    if (t.size() >= 2 && t.front() == '(' && closing_of(t, 0) == t.size() - 1) {
      n.text = t.substr(1, t.size() - 2);
    } else if (t.size() >= 3 && t.front() == '-' && t[1] == '(' && closing_of(t, 1) == t.size() - 1) {
      n.text = t.substr(2, t.size() - 3);
      n.negative = !n.negative;
    } else {
      return n;
    }
  }
}

bool is_zero(std::string_view text) {
  return only_wrapping(text, "0") && normalise_text(text).text == "0";
}

bool is_one(std::string_view text) {
  if (!only_wrapping(text, "1")) return false;
  const NormalisedText n = normalise_text(text);
  return n.text == "1" && !n.negative;
}

bool is_minus_one(std::string_view text) {
  if (!only_wrapping(text, "1")) return false;
  const NormalisedText n = normalise_text(text);
  return n.text == "1" && n.negative;
}

std::optional<long double> text_number(std::string_view text) {
  if (!only_wrapping(text, "0123456789.eE+")) return std::nullopt;
  const NormalisedText n = normalise_text(text);
  std::string_view t = n.text;
  if (!is_decimal(t)) return std::nullopt;
  bool negative = n.negative;
  if (t.front() == '+' || t.front() == '-') {
    negative = negative != (t.front() == '-');
    t.remove_prefix(1);
  }
  long double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (exceeds_range(t)) throw DiffCalcError(kCalcOverflow);
    value = 0;
  } else if (error != std::errc() || end != t.data() + t.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string format_number(long double value) {
  if (std::isnan(value)) throw DiffCalcError(kCalcInvalidOperation);
  if (std::isinf(value)) throw DiffCalcError(kCalcOverflow);
  char buffer[64];
  std::string text;
  for (int precision = 1; precision <= 21; ++precision) {
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::general, precision);
    text.assign(buffer, written.ptr);
    long double back = 0;
    std::from_chars(buffer, written.ptr, back);
    if (back == value) break;
  }
  // "e+20" -> "e20", "e-05" -> "e-5": a "+" would split the number in the engine.
  if (const std::size_t e = text.find('e'); e != std::string::npos) {
    std::string exponent = text.substr(e + 1);
    const bool minus = exponent.front() == '-';
    if (exponent.front() == '+' || minus) exponent.erase(0, 1);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = text.substr(0, e + 1) + (minus ? "-" : "") + exponent;
  }
  return text;
}

long double checked_product(long double a, long double b) {
  const long double p = a * b;
  if (std::isinf(p) && !std::isinf(a) && !std::isinf(b)) throw DiffCalcError(kCalcOverflow);
  return p;
}

}  // namespace kvtf::engine::diff
