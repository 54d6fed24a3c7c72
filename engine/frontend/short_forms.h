// Recognition of short forms: constants (with folding), linear forms over real and
// integer variables, products of variables, and the classification of a level text.
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "engine/frontend/front_end.h"
#include "engine/frontend/levels.h"

namespace kvtf::engine {

// The variable index that stands for the "@@func" placeholder in linear forms.
inline constexpr int kFuncPlaceholder = -2;

// A number or named constant, with an optional leading "-".
std::optional<long double> atom_value(std::string_view text, const FrontEnd& fe);

// The value of a constant text: an atom, or a sum of atoms and products of atoms folded
// in extended arithmetic. Brackets are not looked into.
std::optional<long double> constant_value(std::string_view text, const FrontEnd& fe);

struct LinearForm {
  std::map<int, long double> real;     // variable index -> coefficient
  std::map<int, long double> integer;
  long double c = 0;
};

// The text as a sum of terms, or nothing.
std::optional<LinearForm> linear_form(std::string_view text, const FrontEnd& fe);

// The short-form class and data of a whole level text (outer brackets and "-(" stripped,
// the negation applied).
ShortForm classify(std::string_view text, const FrontEnd& fe);

bool is_integral(long double v);          // whole and within the 32-bit range
bool is_integer_constant(const ShortForm& f);  // class 1 without terms and a whole constant

// The form with every coefficient and the constant negated.
ShortForm negated(ShortForm f);

}  // namespace kvtf::engine
