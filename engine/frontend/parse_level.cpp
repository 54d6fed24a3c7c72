// Parsing of one level text: the short-form path, bracket stripping, sum and product
// chains (folded when short forms are on), calls with their argument forms, the
// resolution of power and root, and leaves.
#include "engine/frontend/parse_level.h"

#include <cmath>

#include "engine/frontend/brackets.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/folding.h"
#include "engine/frontend/power_rewrite.h"
#include "engine/frontend/short_forms.h"
#include "engine/frontend/text.h"

namespace kvtf::engine {
namespace {

// Characters that end a function name when call() walks back from its "(": in "2*sin(x)" the walk
// stops at "*" and the name is "sin".
bool is_bound(char c) { return c == '*' || c == '+' || c == '/' || c == '-' || c == '^'; }

// The text must not be empty, since back() is read unchecked; parse() tests for empty text before
// calling this.
bool ends_with_operator(std::string_view t) {
  const char c = t.back();
  return c == '*' || c == '/' || c == '+' || c == '-';
}

// A level with no children yet, its row in func; callers set the form, short forms or children
// afterwards.
ParsedLevel terminal(int32_t row, std::string text) {
  ParsedLevel p;
  p.f.func = row;
  p.f.text = std::move(text);
  return p;
}

// Keeps children and operand_kinds in step, so the k-th kind always belongs to the k-th child
// text.
void add_child(ParsedLevel& p, std::string text, int32_t kind) {
  p.children.push_back({std::move(text), kind});
  p.f.operand_kinds.push_back(kind);
}

// Argument-form columns of a real argument: child, class 1, class 3, class 4.
int real_column(const ShortForm& f) {
  // Integer, mixed and unclassified arguments fall to column 0, so such an argument is computed as
  // a child level.
  switch (f.cls) {
    case kClassLinear: return 1;
    case kClassRealSum: return 2;
    case kClassProduct: return 3;
    default: return 0;
  }
}

bool is_integer_short(const ShortForm& f) {
  return is_integer_constant(f) || f.cls == kClassIntLinear || f.cls == kClassIntSum;
}

// marker() compares whole texts, so "#JMPE" matches its own entry and not "#JMP".
constexpr std::pair<std::string_view, int32_t> kJumps[] = {
    {"#JMP", 1}, {"#JMPE", 2}, {"#JMPEL", 3}, {"#JMPEB", 4},
    {"#JMPB", 5}, {"#JMPL", 6}, {"#JMPNE", 7}};

// The scaled flag is set only when the pair changes the value: -sin(x) gives s = -1, t = 0 and is
// scaled, while s = 1, t = 0 is not.
void set_scale(TFunc& f, long double s, long double t) {
  f.scale = s;
  f.offset = t;
  f.scaled = s != 1 || t != 0;
}

}  // namespace

// The whole text becomes a terminal loaded from its short form. A linear form with no terms is a
// constant; one term with coefficient 1 or -1 and no constant loads the variable directly with its
// sign in negate ("-x" gives LDSF, negated), and anything else such as "2*x+1" takes the scaled
// form. An unlisted class leaves func at 0 from terminal().
ParsedLevel LevelParser::short_form_level(const ShortForm& sf, const std::string& text) {
  ParsedLevel p = terminal(0, text);
  p.f.sf = sf;
  switch (sf.cls) {
    case kClassLinear:
      if (sf.terms.empty()) {
        p.f.func = kRowLDSC;
      } else if (std::fabs(sf.terms[0].coef) == 1 && sf.c == 0) {
        p.f.func = kRowLDSF;
        p.f.var = sf.terms[0].var;
        p.f.negate = sf.terms[0].coef < 0;
      } else {
        p.f.func = kRowFAVB;
      }
      break;
    case kClassIntLinear:
      if (std::fabs(sf.terms[0].coef) == 1 && sf.c == 0) {
        p.f.func = kRowLDSI;
        p.f.var = sf.terms[0].var;
        p.f.negate = sf.terms[0].coef < 0;
      } else {
        p.f.func = kRowIAVB;
      }
      break;
    case kClassMixed: p.f.func = kRowAIFB; break;
    case kClassIntSum: p.f.func = kRowAAI; break;
    case kClassRealSum: p.f.func = kRowAAF; break;
    case kClassIntFloat: p.f.func = kRowAFI; break;
    case kClassProduct: p.f.func = kRowMAF; break;
    default: break;
  }
  return p;
}

ShortForm LevelParser::classify(std::string_view text) {
  // Not remembered: long texts, rarely met twice and costing memory in the square of the
  // nesting depth, and texts without + - * /, which classify faster than a look-up.
  constexpr size_t kLongest = 256;
  if (text.size() > kLongest || !has_any(text, "+-*/"))
    return engine::classify(text, fe_);
  // The look-up passes the string_view through TextHash and std::equal_to<>, so a hit builds no
  // string; only a miss copies the text into the map.
  const auto it = classified_.find(text);
  if (it != classified_.end()) return it->second;
  ShortForm f = engine::classify(text, fe_);
  classified_.emplace(std::string(text), f);
  return f;
}

// Short forms are tried first on the unstripped text. Otherwise the text is stripped and tried, in
// order, as a sum chain, a product chain, a call and finally a leaf, whose failure raises UNKNOWN
// SYMBOL.
ParsedLevel LevelParser::parse(std::string_view text) {
  if (short_forms())
    if (auto p = short_form_path(text)) return std::move(*p);

  const Stripped s = strip_redundant(text);
  const std::string& t = s.text;
  if (t.empty()) syntax_error(kErrMissingExpression);
  // An operand is missing: "a+" ends with an operator and ")x" opens with a closing bracket; the
  // stripped text is reported.
  if (t.front() == ')' || ends_with_operator(t)) syntax_error(kErrMissingExpression, t);
  switch (chain_class(t)) {
    case ChainClass::Additive: return sum_chain(t, s.negate);
    case ChainClass::Multiplicative: return product_chain(t, s.negate, 0, 1);
    case ChainClass::None: break;
  }
  if (auto p = call(s, false)) return std::move(*p);
  // The rewrite returns the text unchanged when it holds no "!" or "^".
  return leaf(fe_.options.extended_syntax ? rewrite_power_and_factorial(t) : t, s.negate);
}

// The short form is classified from the original text, so it describes the whole level with its
// outer sign and brackets. An empty stripped text gives nothing and parse() then reports it. Texts
// that do not classify may still be a scaled call such as 3*sin(x)+1.
std::optional<ParsedLevel> LevelParser::short_form_path(std::string_view text) {
  Stripped s = strip_redundant(text);
  if (s.text.empty()) return std::nullopt;
  const ShortForm sf = classify(text);
  if (sf.cls != kClassNone) return short_form_level(sf, std::string(text));
  return call(std::move(s), true);
}

std::optional<ParsedLevel> LevelParser::call(Stripped s, bool short_path) {
  std::string t = std::move(s.text);
  if (t.empty()) return std::nullopt;
  // Inside a chain "^" and "!" are left to the chain's pieces; a single term such as "x^2" becomes
  // "power(x,2)" and is then found below as a call.
  if (fe_.options.extended_syntax && has_any(t, "!^") && chain_class(t) == ChainClass::None)
    t = rewrite_power_and_factorial(t);

  // Only the first "(" is examined; a text whose first bracket is not a call's gives nothing here.
  const size_t open = t.find('(');
  if (open == std::string::npos) return std::nullopt;
  const size_t close = closing_bracket(t, open);
  if (close == kNoMatch) return std::nullopt;
  size_t name_start = open;
  while (name_start > 0 && !is_bound(t[name_start - 1])) --name_start;
  const std::string name = t.substr(name_start, open - name_start);
  // "(a)" has no name before its bracket.
  if (name.empty()) return std::nullopt;  // a bracketed group, not a call

  // An unknown function name is accepted only as an array variable; any other name raises UNKNOWN
  // FUNCTION.
  const int row = fe_.function(name);
  if (row < 0) {
    const auto var = fe_.variable(name);
    if (!var || !is_array(fe_.variable_type(*var))) syntax_error(kErrUnknownFunction, name);
    // An array element is a leaf when it is the whole text.
    const bool whole = close == t.size() - 1 && (name_start == 0 || (name_start == 1 && t[0] == '-'));
    if (!whole) return std::nullopt;
    return leaf(t, s.negate);
  }
  const int32_t kind = fe_.table[row].kind;
  if (kind == kKindPseudo || kind == kKindArray) return std::nullopt;

  // The text must be s*f(args) + t around the call.
  const std::string rest = t.substr(0, name_start) + "@@func" + t.substr(close + 1);
  long double scale = 1, offset = 0;
  if (rest == "@@func") {
    // the call alone: nothing to scale
  } else if (rest == "-@@func") {
    scale = -1;
  } else if (short_path) {
    const auto lin = linear_form(rest, fe_);
    if (!lin || !lin->integer.empty() || lin->real.size() != 1 ||
        lin->real.begin()->first != kFuncPlaceholder)
      return std::nullopt;
    scale = lin->real.begin()->second;
    offset = lin->c;
  } else {
    return std::nullopt;
  }
  // A stripped outer sign negates both: -(3*f+1) is -3*f - 1.
  if (s.negate) {
    scale = -scale;
    offset = -offset;
  }
  ParsedLevel p = function_level(row, std::string_view(t).substr(open + 1, close - open - 1), t);
  set_scale(p.f, scale, offset);
  return p;
}

// Arguments are split at commas outside brackets. An empty argument raises MISSING ARGUMENT with
// the level text when there are at most two arguments, as in "power(x,)", and ARGUMENT COUNT with
// the argument text otherwise. Kinds -14 to -11 take any number of arguments.
ParsedLevel LevelParser::function_level(int row, std::string_view args_text,
                                        const std::string& level_text) {
  const TFuncList& r = fe_.table[row];
  std::vector<std::string> args;
  if (!args_text.empty()) {
    args = split_depth0(args_text, ',');
    for (const std::string& a : args) {
      if (!a.empty()) continue;
      if (args.size() <= 2) syntax_error(kErrMissingArgument, level_text);
      syntax_error(kErrArgumentCount, std::string(args_text));
    }
  }
  if (r.kind == kKindSpecial) return special_form(row, std::move(args), args_text, level_text);
  const bool variadic = r.kind >= -14 && r.kind <= -11;
  if (!variadic && static_cast<int32_t>(args.size()) != r.arity)
    syntax_error(kErrArgumentCount, level_text);

  ParsedLevel p;
  // Internal rows reachable by name (@@IPWR ...) list an arity their kind does not read,
  // so the count the kind reads is checked as well.
  switch (r.kind) {
    case kKindReal:
    case kKindIntArg:
      if (args.size() != 1) syntax_error(kErrArgumentCount, level_text);
      p = one_argument(row, args[0]);
      break;
    case kKindRealReal:
    case kKindRealInt:
      if (args.size() != 2) syntax_error(kErrArgumentCount, level_text);
      p = two_arguments(row, args[0], args[1]);
      break;
    default:
      p = added_function(row, std::move(args));
      break;
  }
  // Set after the kind-specific builders, which start from an empty text.
  p.f.text = level_text;
  return p;
}

ParsedLevel LevelParser::one_argument(int row, const std::string& arg) {
  ParsedLevel p = terminal(row, "");
  const int32_t kind = fe_.table[row].kind;
  // Form 1 computes the argument as a child; other forms keep its short form in args[0].
  p.f.form = 1;
  if (short_forms()) {
    ShortForm a = classify(arg);
    if (kind == kKindReal) {
      static constexpr int32_t kForm[] = {1, 2, 5, 3, 4};  // by class 0, 1, 2, 3, 4
      // For a real argument the class picks the form, class 0 keeping form 1; an integer-argument
      // kind takes form 2 for an integer constant or linear form and 3 for an integer sum.
      if (a.cls >= kClassNone && a.cls <= kClassProduct) p.f.form = kForm[a.cls];
    } else if (is_integer_constant(a) || a.cls == kClassIntLinear) {
      p.f.form = 2;
    } else if (a.cls == kClassIntSum) {
      p.f.form = 3;
    }
    if (p.f.form != 1) p.f.args[0] = std::move(a);
  }
  if (p.f.form == 1) add_child(p, arg, kOpFirst);
  return p;
}

ParsedLevel LevelParser::two_arguments(int row, const std::string& u_text,
                                       const std::string& v_text) {
  ShortForm u, v;
  if (short_forms()) {
    u = classify(u_text);
    v = classify(v_text);
  }
  auto constant_is = [](const ShortForm& f, long double value) {
    return f.is_constant() && f.c == value;
  };
  bool one_arg_of_u = false;  // the resolved row is a function of u alone
  bool one_arg_of_v = false;  // ... of v alone
  // Power is resolved by its exponent: 2, -2 and 0.5 give the square, its reciprocal form and the
  // root; -1 gives FPWRDVR. An integer constant of size 3 to 16 picks a fixed row, so x^5 is
  // kRowIPWR3 + 2 and x^-4 is kRowIPWR3N + 1. Other integer exponents use the base: (-1)^n and 2^n
  // become functions of n alone.
  if (row == kRowPower) {
    if (!short_forms()) {
      row = kRowFPWR;
    } else if (constant_is(v, 2)) {
      row = kRowSqr, one_arg_of_u = true;
    } else if (constant_is(v, -2)) {
      row = kRowSqrn, one_arg_of_u = true;
    } else if (constant_is(v, 0.5L)) {
      row = kRowSqrt, one_arg_of_u = true;
    } else if (constant_is(v, -1)) {
      row = kRowFPWRDVR, one_arg_of_u = true;
    } else if (is_integer_short(v)) {
      const long double k = v.is_constant() ? std::fabs(v.c) : 0;
      if (v.is_constant() && k >= 3 && k <= 16) {
        row = (v.c > 0 ? kRowIPWR3 : kRowIPWR3N) + static_cast<int>(k) - 3;
        one_arg_of_u = true;
      } else if (constant_is(u, -1)) {
        row = kRowIPWRSGN, one_arg_of_v = true;
      } else if (constant_is(u, 2)) {
        row = kRowI2PWR, one_arg_of_v = true;
      } else {
        row = kRowIPWR;
      }
    } else {
      row = kRowFPWR;
    }
  } else if (row == kRowRoot) {
    // Without short forms, or for a non-integer degree, the real root is used.
    row = short_forms() && is_integer_short(v) ? kRowIROOT : kRowFROOT;
  }

  ParsedLevel p = terminal(row, "");
  const int ucol = short_forms() ? real_column(u) : 0;
  if (one_arg_of_v) {
    // v is already known to be of integer shape here, so it is never a child.
    p.f.form = is_integer_constant(v) || v.cls == kClassIntLinear ? 2 : 3;
    p.f.args[0] = std::move(v);
    return p;
  }
  if (one_arg_of_u) {
    // ucol 0 gives form 1 and the base becomes a child.
    p.f.form = ucol + 1;  // forms 5..8 of the two-argument table, less four
    if (ucol != 0) p.f.args[0] = std::move(u);
    else add_child(p, u_text, kOpFirst);
    return p;
  }
  const int32_t kind = fe_.table[row].kind;
  int vcol;
  if (kind == kKindRealInt) {
    // vcol 0 for an integer constant or linear form, 1 for an integer sum, 2 for a child; e.g.
    // ucol 2 and vcol 1 give form 1 + 2 + 4 = 7.
    vcol = !short_forms() ? 2 : is_integer_constant(v) || v.cls == kClassIntLinear ? 0
                               : v.cls == kClassIntSum ? 1 : 2;
    p.f.form = 1 + ucol + 4 * vcol;
  } else {
    vcol = short_forms() ? real_column(v) : 0;
    // Pairs the table has no form for keep v's short form and compute u.
    static constexpr int32_t kForm[4][4] = {
        {1, 5, 9, 11}, {2, 6, 10, 12}, {3, 7, 9, 11}, {4, 8, 9, 11}};  // [ucol][vcol]
    p.f.form = kForm[ucol][vcol];
  }
  // For real pairs, forms 1, 5, 9 and 11 compute u as a child and forms 1 to 4 compute v as one;
  // kForm[2][3] = 11 thus drops u's short form.
  const bool u_child = kind == kKindRealInt ? ucol == 0
                                             : (p.f.form == 1 || p.f.form == 5 || p.f.form == 9 ||
                                                p.f.form == 11);
  const bool v_child = kind == kKindRealInt ? vcol == 2 : p.f.form <= 4;
  // Short forms move out before the children are added, u before v, so the operand order stays u,
  // v.
  if (!u_child) p.f.args[0] = std::move(u);
  if (!v_child) p.f.args[1] = std::move(v);
  if (u_child) add_child(p, u_text, kOpFirst);
  if (v_child) add_child(p, v_text, kOpFirst);
  return p;
}

ParsedLevel LevelParser::added_function(int row, std::vector<std::string> args) {
  const TFuncList& r = fe_.table[row];
  ParsedLevel p = terminal(row, "");
  p.f.form = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    // A per-argument format past the end of the list falls back to the row's own format.
    const int32_t type = r.arg_format == kFormatPerArgument && i < r.arg_formats.size()
                             ? r.arg_formats[i]
                             : r.arg_format;
    if (type == kFormatInt2) {
      // An address argument names a variable and passes its address; an array parameter
      // of a function defined by a formula names an array of extended values.
      const auto var = fe_.variable(args[i]);
      if (!var) syntax_error(kErrIncorrectArgument, args[i]);
      if (r.kind == kKindFormulaDefined && fe_.variable_type(*var) != kVarArrayExtended)
        syntax_error(kErrIncorrectArgument, args[i]);
      // The child becomes a call of lda on the named variable, so its address is passed rather
      // than its value.
      args[i] = "lda(" + args[i] + ")";
    }
    add_child(p, std::move(args[i]), kOpFirst);
  }
  return p;
}

ParsedLevel LevelParser::sum_chain(const std::string& t, bool negate) {
  const std::vector<Piece> pieces = cut_chain(t, ChainClass::Additive);
  // A piece left empty by the cut, as in "a++b", is reported with the whole chain.
  for (const Piece& piece : pieces)
    if (piece.text.empty()) syntax_error(kErrMissingExpression, t);
  ParsedLevel p = terminal(kRowADD, t);
  p.f.negate = negate;
  if (!short_forms()) {
    for (const Piece& piece : pieces) add_child(p, std::string(piece.text), piece.kind);
    return p;
  }
  long double constant = 0;
  std::vector<const Piece*> others;
  for (const Piece& piece : pieces) {
    const ShortForm f = classify(piece.text);
    // Constant pieces fold into one sum: "2+x-3" keeps x with constant -1.
    if (f.is_constant())
      constant = piece.kind == kOpSubtract ? fold_sub(constant, f.c) : fold_add(constant, f.c);
    else
      others.push_back(&piece);
  }
  // A lone product among constants becomes a product level carrying the constant as offset:
  // "1+2*x*y" is the product x*y with coefficient 2 and offset 1.
  if (others.size() == 1) {
    const Stripped inner = strip_redundant(others[0]->text);
    if (!inner.text.empty() && chain_class(inner.text) == ChainClass::Multiplicative) {
      // A "-" before the product and a "-(" around it change the sign of its coefficient.
      const bool minus = (others[0]->kind == kOpSubtract) != inner.negate;
      ParsedLevel chain = product_chain(inner.text, negate, constant, minus ? -1 : 1);
      chain.f.text = t;
      return chain;
    }
  }
  // The real-variable terms and the constant stay in the level; the rest are children.
  std::map<int, long double> linear;
  for (const Piece* piece : others) {
    const ShortForm term = classify(piece->text);
    // Only single-variable terms with no constant are merged by variable, so "x+2*x" gives x with
    // coefficient 3 inside the level.
    const bool real_term = term.cls == kClassLinear && term.terms.size() == 1 && term.c == 0;
    if (real_term) {
      const long double coef = piece->kind == kOpSubtract ? -term.terms[0].coef : term.terms[0].coef;
      linear[term.terms[0].var] = fold_add(linear[term.terms[0].var], coef);
    } else {
      add_child(p, std::string(piece->text), piece->kind);
    }
  }
  ShortForm own;
  own.c = constant;
  for (const auto& [var, coef] : linear) own.terms.push_back({var, coef});
  // Two or more variables make a real sum; one or none stays linear.
  own.cls = own.terms.size() > 1 ? kClassRealSum : kClassLinear;
  // With no children left the whole sum is a short-form terminal and the outer sign is folded into
  // it.
  if (p.children.empty()) return short_form_level(negate ? negated(own) : own, t);
  p.f.sf = own;
  return p;
}

ParsedLevel LevelParser::product_chain(const std::string& t, bool negate, long double offset,
                                       long double sign) {
  const std::vector<Piece> pieces = cut_chain(t, ChainClass::Multiplicative);
  for (const Piece& piece : pieces)
    if (piece.text.empty()) syntax_error(kErrMissingExpression, t);
  ParsedLevel p = terminal(kRowMUL, t);
  p.f.negate = negate;
  if (!short_forms()) {
    for (const Piece& piece : pieces) add_child(p, std::string(piece.text), piece.kind);
    return p;
  }
  long double coef = sign;
  std::string divisor_text;
  struct Factor {
    std::string text;
    bool divides;
  };
  std::vector<Factor> operands;
  for (const Piece& piece : pieces) {
    const bool divides = piece.kind == kOpDivide;
    ShortForm f = classify(piece.text);
    if (f.is_constant()) {
      // Constant factors fold into the coefficient, which starts at the sign from the sum: "2*x/4"
      // keeps x with coefficient 0.5.
      coef = divides ? fold_div(coef, f.c) : fold_mul(coef, f.c);
      continue;
    }
    if (!divides && f.cls == kClassLinear && !f.terms.empty()) {
      // A factor "-x" passes its sign to the coefficient and is kept as x.
      if (f.c == 0 && f.terms[0].coef == -1) {
        coef = -coef;
        f.terms[0].coef = 1;
      }
      p.f.factors.push_back(f);
    } else if (divides && p.f.divisor.cls == kClassNone &&
               (f.cls == kClassLinear || f.cls == kClassRealSum || f.cls == kClassProduct)) {
      if (f.cls == kClassLinear) f.cls = kClassRealSum;  // one variable in the sum shape
      p.f.divisor = f;
      divisor_text = piece.text;
    } else {
      operands.push_back({std::string(piece.text), divides});
    }
  }
  size_t divisors = 0;
  for (const Factor& o : operands) divisors += o.divides;
  // Several divisors are joined into one divided operand. For "sin(x)/y/z", y becomes the
  // short-form divisor and z an operand, so both merge into the child "y*z" after sin(x), and the
  // short-form divisor is cleared.
  const bool merge = divisors > 1 || (operands.size() >= 2 && operands[0].divides) ||
                     (divisors >= 1 && p.f.divisor.cls != kClassNone);
  if (merge) {
    std::string joined = p.f.divisor.cls != kClassNone ? divisor_text : "";
    std::vector<Factor> kept;
    for (const Factor& o : operands) {
      if (!o.divides) {
        kept.push_back(o);
        continue;
      }
      joined += (joined.empty() ? "" : "*") + o.text;
    }
    kept.push_back({joined, true});
    operands = std::move(kept);
    p.f.divisor = ShortForm{};
  }
  // Nothing but constants: the level loads coefficient plus offset, so "2*3" gives the constant 6.
  if (operands.empty() && p.f.factors.empty() && p.f.divisor.cls == kClassNone) {
    ParsedLevel c = terminal(kRowLDSC, t);
    c.f.sf.cls = kClassLinear;
    const long double v = fold_add(coef, offset);
    c.f.sf.c = negate ? -v : v;
    return c;
  }
  for (size_t i = 0; i < operands.size(); ++i)
    add_child(p, operands[i].text, operands[i].divides ? kOpDivide : i == 0 ? kOpFirst : kOpMultiply);
  set_scale(p.f, coef, offset);
  return p;
}

ParsedLevel LevelParser::leaf(std::string_view text, bool negate) {
  const std::string t(text);
  std::string_view body = t;
  bool neg = negate;
  // A leading "-" flips the sign carried from stripping, so two signs cancel.
  if (!body.empty() && body[0] == '-') {
    neg = !neg;
    body.remove_prefix(1);
  }
  // The text after the nine-character "@@PACKAGE" prefix becomes the child.
  if (package_ && body.size() >= 9 && body.substr(0, 9) == "@@PACKAGE") {
    ParsedLevel p = terminal(kRowPACKAGE, t);
    add_child(p, std::string(body.substr(9)), kOpFirst);
    return p;
  }
  if (const auto var = fe_.variable(body)) {
    const int32_t type = fe_.variable_type(*var);
    if (!is_array(type)) {
      ParsedLevel p = terminal(type == kVarInt ? kRowLDSI : kRowLDSF, t);
      p.f.var = *var;
      p.f.negate = neg;
      return p;
    }
    syntax_error(kErrUnknownSymbol, t);  // an array has no value of its own
  }
  if (const auto v = atom_value(body, fe_)) {
    ParsedLevel p = terminal(kRowLDSC, t);
    p.f.sf.cls = kClassLinear;
    p.f.sf.c = neg ? -*v : *v;
    return p;
  }
  // An array element must be the whole text, its bracket closing at the end, as in "v(i+1)".
  const size_t open = body.find('(');
  if (open != std::string::npos && body.back() == ')' &&
      closing_bracket(body, open) == body.size() - 1) {
    const auto var = fe_.variable(body.substr(0, open));
    if (var && is_array(fe_.variable_type(*var))) {
      ParsedLevel p = terminal(kRowLDSV, t);
      p.f.var = *var;
      p.f.negate = neg;
      const std::string index(body.substr(open + 1, body.size() - open - 2));
      if (index.empty()) syntax_error(kErrMissingExpression, t);
      ShortForm f;
      // A constant index must be integral: "v(1.5)" raises INCORRECT ARGUMENT. Form 1 holds a
      // constant, form 2 an integer short form, form 3 computes the index as a child.
      if (const auto c = constant_value(strip_redundant(index).text, fe_)) {
        if (!is_integral(*c)) syntax_error(kErrIncorrectArgument, index);
        f.cls = kClassLinear;
        f.c = *c;
        p.f.index_form = 1;
      } else if (short_forms()) {
        f = classify(index);
        p.f.index_form = f.cls == kClassIntLinear || f.cls == kClassIntSum ? 2 : 3;
      } else {
        p.f.index_form = 3;
      }
      if (p.f.index_form == 3)
        add_child(p, index, kOpFirst);
      else
        p.f.args[0] = std::move(f);
      return p;
    }
  }
  // Any other text, a bracketed call with no known array name included, is an unknown symbol.
  syntax_error(kErrUnknownSymbol, t);
}

ParsedLevel LevelParser::marker(std::string_view text) {
  // Jump markers take forms 1 to 7 in table order; the loads take 1 for "#FLD1" and 2 for "#FLDZ".
  for (const auto& [name, form] : kJumps) {
    if (text == name) {
      ParsedLevel p = terminal(kRowJMP, std::string(text));
      p.f.form = form;
      return p;
    }
  }
  if (text == "#FLD1" || text == "#FLDZ") {
    ParsedLevel p = terminal(kRowFLD, std::string(text));
    p.f.form = text == "#FLD1" ? 1 : 2;
    return p;
  }
  throw std::logic_error("not a conditional's marker: " + std::string(text));
}

}  // namespace kvtf::engine
