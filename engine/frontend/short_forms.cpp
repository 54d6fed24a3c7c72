// Short-form recognition over level texts. Nothing here raises syntax errors: a text that
// does not fit a shape is simply not that shape.
#include "engine/frontend/short_forms.h"

#include <cmath>
#include <set>

#include "engine/frontend/brackets.h"
#include "engine/frontend/folding.h"
#include "engine/frontend/text.h"

namespace kvtf::engine {
namespace {

// A factor of a product chain: a number, a named constant or a variable.
struct Factor {
  bool is_constant = false;
  long double value = 0;
  int var = -1;
};

std::optional<Factor> factor(std::string_view text, const FrontEnd& fe, bool allow_func) {
  if (auto v = atom_value(text, fe)) return Factor{true, *v, -1};
  bool neg = false;
  std::string_view name = text;
  if (!name.empty() && name[0] == '-') {
    neg = true;
    name.remove_prefix(1);
  }
  if (allow_func && name == "@@func") return Factor{false, neg ? -1.0L : 1.0L, kFuncPlaceholder};
  if (auto v = fe.variable(name); v && !is_array(fe.variable_type(*v)))
    return Factor{false, neg ? -1.0L : 1.0L, *v};
  return std::nullopt;
}

// The product of atoms, or nothing when a piece is no atom.
std::optional<long double> atom_product(std::string_view text, const FrontEnd& fe) {
  long double p = 1;
  for (const Piece& piece : cut_chain(text, ChainClass::Multiplicative)) {
    const auto v = atom_value(piece.text, fe);
    if (!v) return std::nullopt;
    p = piece.kind == kOpDivide ? fold_div(p, *v) : fold_mul(p, *v);
  }
  return p;
}

struct TermValue {
  int var = -1;  // -1 for a constant term
  long double coef = 0;
};

// A term: numbers and constants times at most one variable that is no divisor; or a
// constant; or a single variable with an optional sign.
std::optional<TermValue> term(std::string_view text, const FrontEnd& fe) {
  Stripped s = strip_redundant(text);
  bool neg = s.negate;
  std::string_view t = s.text;
  if (t.empty()) return std::nullopt;
  const ChainClass cls = chain_class(t);
  if (cls == ChainClass::Multiplicative) {
    long double coef = 1;
    int var = -1;
    for (const Piece& piece : cut_chain(t, cls)) {
      const auto f = factor(piece.text, fe, true);
      if (!f) return std::nullopt;
      if (f->is_constant) {
        coef = piece.kind == kOpDivide ? fold_div(coef, f->value) : fold_mul(coef, f->value);
      } else {
        if (var != -1 || piece.kind == kOpDivide) return std::nullopt;
        var = f->var;
        coef = fold_mul(coef, f->value);
      }
    }
    return TermValue{var, neg ? -coef : coef};
  }
  if (cls == ChainClass::None) {
    const auto f = factor(t, fe, true);
    if (f) {
      const long double v = f->value;
      return TermValue{f->is_constant ? -1 : f->var, neg ? -v : v};
    }
  }
  if (auto v = constant_value(t, fe)) return TermValue{-1, neg ? -*v : *v};
  return std::nullopt;
}

// Short forms are made of numbers, names, + - * / and brackets around whole pieces. A
// power, factorial, list or comparison, or a "(" right after a name or a number (a call),
// rules a text out, unless a registered name holds such a character; the scan saves
// cutting the text into pieces that would all be refused.
bool beyond_short_forms(std::string_view text, const FrontEnd& fe) {
  if (fe.names.syntax_in_names()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' || c == '!' || c == ',' || c == '<' || c == '>' || c == '=') return true;
    if (c != '(' || i == 0) continue;
    const char before = text[i - 1];
    if (before != '(' && before != '+' && before != '-' && before != '*' && before != '/') return true;
  }
  return false;
}

bool is_int_var(int var, const FrontEnd& fe) {
  return var >= 0 && fe.variable_type(var) == kVarInt;
}

}  // namespace

bool is_integral(long double v) {
  return std::isfinite(v) && v == std::trunc(v) && std::fabs(v) <= 2147483647.0L;
}

bool is_integer_constant(const ShortForm& f) { return f.is_constant() && is_integral(f.c); }

std::optional<long double> atom_value(std::string_view text, const FrontEnd& fe) {
  bool neg = false;
  std::string_view t = text;
  if (!t.empty() && t[0] == '-') {
    neg = true;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  if (auto c = fe.constant(t)) return neg ? -*c : *c;
  if (t[0] == '-' || t[0] == '+') return std::nullopt;  // one sign at most
  if (auto n = parse_number(t)) return neg ? -*n : *n;
  return std::nullopt;
}

std::optional<long double> constant_value(std::string_view text, const FrontEnd& fe) {
  if (auto v = atom_value(text, fe)) return v;
  const ChainClass cls = chain_class(text);
  if (cls == ChainClass::Multiplicative) return atom_product(text, fe);
  if (cls != ChainClass::Additive) return std::nullopt;
  long double sum = 0;
  for (const Piece& piece : cut_chain(text, cls)) {
    std::optional<long double> v = atom_value(piece.text, fe);
    if (!v && chain_class(piece.text) == ChainClass::Multiplicative) v = atom_product(piece.text, fe);
    if (!v) return std::nullopt;
    sum = piece.kind == kOpSubtract ? fold_sub(sum, *v) : fold_add(sum, *v);
  }
  return sum;
}

std::optional<LinearForm> linear_form(std::string_view text, const FrontEnd& fe) {
  if (beyond_short_forms(text, fe)) return std::nullopt;
  LinearForm form;
  std::vector<Piece> pieces;
  if (chain_class(text) == ChainClass::Additive)
    pieces = cut_chain(text, ChainClass::Additive);
  else
    pieces.push_back({text, kOpFirst});
  for (const Piece& piece : pieces) {
    const auto t = term(piece.text, fe);
    if (!t) return std::nullopt;
    const long double coef = piece.kind == kOpSubtract ? -t->coef : t->coef;
    if (t->var == -1)
      form.c = fold_add(form.c, coef);
    else if (is_int_var(t->var, fe))
      form.integer[t->var] = fold_add(form.integer[t->var], coef);
    else
      form.real[t->var] = fold_add(form.real[t->var], coef);
  }
  return form;
}

namespace {

// c ± product of distinct variables, or the product alone.
std::optional<ShortForm> product_form(std::string_view text, const FrontEnd& fe) {
  std::vector<Piece> pieces;
  if (chain_class(text) == ChainClass::Additive)
    pieces = cut_chain(text, ChainClass::Additive);
  else
    pieces.push_back({text, kOpFirst});
  if (pieces.size() > 2) return std::nullopt;
  ShortForm f;
  bool have_product = false;
  for (const Piece& piece : pieces) {
    if (chain_class(piece.text) != ChainClass::Multiplicative) {
      const auto v = atom_value(piece.text, fe);
      if (!v || pieces.size() == 1) return std::nullopt;
      f.c = piece.kind == kOpSubtract ? -*v : *v;
      continue;
    }
    if (have_product) return std::nullopt;
    have_product = true;
    long double a = piece.kind == kOpSubtract ? -1 : 1;
    std::set<int> seen;
    for (const Piece& fp : cut_chain(piece.text, ChainClass::Multiplicative)) {
      const auto fa = factor(fp.text, fe, false);
      if (!fa) return std::nullopt;
      if (fa->is_constant) {
        a = fp.kind == kOpDivide ? fold_div(a, fa->value) : fold_mul(a, fa->value);
        continue;
      }
      if (fp.kind == kOpDivide || !seen.insert(fa->var).second) return std::nullopt;
      a = fold_mul(a, fa->value);
      f.terms.push_back({fa->var, 1});
    }
    f.a = a;
  }
  if (!have_product) return std::nullopt;
  int reals = 0, ints = 0;
  for (const Term& t : f.terms) (is_int_var(t.var, fe) ? ints : reals)++;
  if (ints == 0 && reals >= 2) {
    f.cls = kClassProduct;
  } else if (ints == 1 && reals == 1) {
    f.cls = kClassMixed;
    if (is_int_var(f.terms[0].var, fe)) std::swap(f.terms[0], f.terms[1]);  // real first
  } else {
    return std::nullopt;
  }
  return f;
}

}  // namespace

ShortForm negated(ShortForm f) {
  f.c = -f.c;
  if (f.cls == kClassProduct || f.cls == kClassMixed)
    f.a = -f.a;
  else
    for (Term& t : f.terms) t.coef = -t.coef;
  return f;
}

namespace {

// A single atom with at most a leading "-": a number, a named constant or a variable.
// The class is what the linear form would give, without cutting the text into pieces;
// nothing when the text is not one atom.
std::optional<ShortForm> atom_form(std::string_view t, const FrontEnd& fe) {
  if (has_any(t, "+*/()") || (t.size() > 1 && has_any(t.substr(1), "-")))
    return std::nullopt;
  ShortForm f;
  if (const auto v = atom_value(t, fe)) {
    f.cls = kClassLinear;
    f.c = *v;
    return f;
  }
  const bool neg = !t.empty() && t[0] == '-';
  const std::string_view name = neg ? t.substr(1) : t;
  if (name == "@@func") return f;
  const auto var = fe.variable(name);
  if (!var || is_array(fe.variable_type(*var))) return f;
  f.cls = is_int_var(*var, fe) ? kClassIntLinear : kClassLinear;
  f.terms.push_back({*var, neg ? -1.0L : 1.0L});
  return f;
}

}  // namespace

ShortForm classify(std::string_view text, const FrontEnd& fe) {
  ShortForm f;
  if (beyond_short_forms(text, fe)) return f;
  const Stripped s = strip_redundant(text);
  if (s.text.empty()) return f;
  if (auto atom = atom_form(s.text, fe)) {
    if (atom->cls != kClassNone && s.negate) return negated(*atom);
    return *atom;
  }
  if (const auto v = constant_value(s.text, fe)) {
    f.cls = kClassLinear;
    f.c = *v;
  } else if (const auto lin = linear_form(s.text, fe); lin && !lin->real.count(kFuncPlaceholder)) {
    const size_t reals = lin->real.size(), ints = lin->integer.size();
    f.c = lin->c;
    if (reals == 1 && ints == 0) {
      f.cls = kClassLinear;
      if (lin->real.begin()->second != 0) f.terms.push_back({lin->real.begin()->first, lin->real.begin()->second});
    } else if (ints >= 1 && reals == 0) {
      bool whole = is_integral(f.c);
      for (const auto& [var, coef] : lin->integer) {
        f.terms.push_back({var, coef});
        whole = whole && is_integral(coef);
      }
      f.cls = !whole ? kClassIntFloat : ints == 1 ? kClassIntLinear : kClassIntSum;
    } else if (reals >= 2 && ints == 0) {
      f.cls = kClassRealSum;
      for (const auto& [var, coef] : lin->real) f.terms.push_back({var, coef});
    } else if (auto p = product_form(s.text, fe)) {
      f = *p;
    }
  } else if (auto p = product_form(s.text, fe)) {
    f = *p;
  }
  if (f.cls != kClassNone && s.negate) f = negated(f);
  return f;
}

}  // namespace kvtf::engine
