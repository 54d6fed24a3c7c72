// A formula that did not compile, as the user is shown it: the engine's message with its
// fragment ("UNKNOWN FUNCTION: foo") and where that fragment stands in the formula text.
#pragma once

#include <string>
#include <string_view>

namespace kvtf {

struct FormulaError {
  std::string message;  // the engine's text, ": " and the fragment when there is one
  std::string formula;  // the text that failed
  int start = -1;       // the fragment's first byte in `formula`; -1 when it is not there
  int length = 0;       // its bytes there, blanks inside included

  bool operator==(const FormulaError&) const = default;
};

// Where `fragment` stands in `formula`: the engine reports it from the text without blanks,
// so blanks are skipped and letter case ignored; the first place that matches wins.
FormulaError locate_formula_error(std::string formula, std::string_view message, std::string_view fragment);

// The engine's last error (qxGetLastError) for `formula`.
FormulaError last_formula_error(const std::string& formula);

}  // namespace kvtf
