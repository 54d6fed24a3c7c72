/*
 * Builds a FormulaError from the engine's message and fragment, and finds the fragment's byte
 * range in the original formula. The search runs on a lowercase, blank-free copy, and an index
 * table maps the match back to the original bytes. last_formula_error takes its message and
 * fragment from qxGetLastError, converted to UTF-8.
 */
#include "calc/formula_error.h"

#include <cctype>
#include <vector>

#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"

namespace kvtf {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

FormulaError locate_formula_error(std::string formula, std::string_view message, std::string_view fragment) {
  FormulaError e;
  e.message = std::string(message);
  if (!fragment.empty()) e.message += ": " + std::string(fragment);
  e.formula = std::move(formula);
  // The formula without blanks, and where each of its bytes came from.
  std::string packed;
  // origin[j] is the index in e.formula of byte j of packed.
  std::vector<int> origin;
  for (size_t i = 0; i < e.formula.size(); ++i) {
    if (blank(e.formula[i])) continue;
    packed += lower(e.formula[i]);
    origin.push_back(static_cast<int>(i));
  }
  std::string wanted;
  for (char c : fragment)
    if (!blank(c)) wanted += lower(c);
  if (wanted.empty()) return e;
  const size_t at = packed.find(wanted);
  if (at == std::string::npos) return e;
  e.start = origin[at];
  // Take "Sin( x )" with fragment "(x)": packed is "sin(x)", origin is [0,1,2,3,5,7] and the match
  // is at 3. That gives start 3 and length 7+1-3 = 5, which covers "( x )".
  e.length = origin[at + wanted.size() - 1] + 1 - e.start;
  return e;
}

FormulaError last_formula_error(const std::string& formula) {
  QxLastError last;
  qxGetLastError(&last);
  return locate_formula_error(formula, engine::to_utf8(last.message), engine::to_utf8(last.fragment));
}

}  // namespace kvtf
