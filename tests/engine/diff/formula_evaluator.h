// Test oracle: evaluates formula and derivative texts in long double, written apart from
// the differentiator. In: a text and variable values; out: its value. "@diff(G,n,X)" is
// evaluated by central differences of G.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kvtf::engine::diff_test {

class FormulaEvaluator {
 public:
  std::map<std::string, long double> variables;

  // Throws std::runtime_error for a text it cannot read.
  long double evaluate(std::string_view text);

  // Central difference of order 1 or 2 of `text` in `variable` at its current value.
  long double central_difference(std::string_view text, const std::string& variable, int order);
};

}  // namespace kvtf::engine::diff_test
