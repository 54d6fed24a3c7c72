// Factorial and power rewrites of a level text.
#include "engine/frontend/power_rewrite.h"

#include "engine/frontend/brackets.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/text.h"

namespace kvtf::engine {
namespace {

bool is_bound(char c) { return c == '*' || c == '/' || c == '+' || c == '-' || c == '^'; }

// Depth of every character of t (brackets count as inside themselves only after "(").
std::vector<long> depths(std::string_view t) {
  std::vector<long> d(t.size());
  long depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ')') --depth;
    d[i] = depth;
    if (t[i] == '(') ++depth;
  }
  return d;
}

// Removes one pair of brackets that encloses the whole operand.
std::string unwrap(std::string_view s) {
  if (s.size() >= 2 && s.front() == '(' && closing_bracket(s, 0) == s.size() - 1)
    return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

// The last c at depth 0, by the depths above.
size_t last_depth0(std::string_view t, char c) {
  size_t found = std::string::npos;
  long depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == ')') --depth;
    if (t[i] == c && depth == 0) found = i;
    if (t[i] == '(') ++depth;
  }
  return found;
}

// Start of the operand that ends just before `end`: after the nearest depth-0 bound.
size_t operand_start(std::string_view t, const std::vector<long>& d, size_t end) {
  size_t i = end;
  while (i > 0 && !(d[i - 1] == 0 && is_bound(t[i - 1]))) --i;
  return i;
}

}  // namespace

std::string rewrite_power_and_factorial(std::string_view text) {
  std::string t(text);
  if (!has_any(text, "!^")) return t;
  for (size_t bang; (bang = last_depth0(t, '!')) != std::string::npos;) {
    const std::vector<long> d = depths(t);
    const size_t start = operand_start(t, d, bang);
    t = t.substr(0, start) + "fact(" + unwrap(std::string_view(t).substr(start, bang - start)) + ")" +
        t.substr(bang + 1);
  }
  for (size_t hat; (hat = last_depth0(t, '^')) != std::string::npos;) {
    const std::vector<long> d = depths(t);
    const size_t start = operand_start(t, d, hat);
    size_t end = hat + 1;
    while (end < t.size() && !(d[end] == 0 && is_bound(t[end]) && end != hat + 1)) ++end;
    const std::string_view base = std::string_view(t).substr(start, hat - start);
    const std::string_view exponent = std::string_view(t).substr(hat + 1, end - hat - 1);
    if (base.empty() || exponent.empty()) syntax_error(kErrMissingArgument, std::string(text));
    t = t.substr(0, start) + "power(" + unwrap(base) + "," + unwrap(exponent) + ")" + t.substr(end);
  }
  return t;
}

}  // namespace kvtf::engine
