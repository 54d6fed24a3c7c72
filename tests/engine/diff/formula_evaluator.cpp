// A small recursive-descent evaluator for the formula language as the engine reads it:
// + - loosest, then * /, a leading sign, ^ (right-associative), postfix !, calls.
#include "formula_evaluator.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace kvtf::engine::diff_test {
namespace {

// Parses one text at position p_ into a value. owner_ supplies variable values and central
// differences. Argument texts and condition sides are parsed by new Readers over substrings, so
// each must be a complete expression.
class Reader {
 public:
  Reader(FormulaEvaluator& owner, std::string_view text) : owner_(owner), t_(text) {}

  // The whole text must be used. Blanks are not skipped, so a text with spaces fails here or
  // earlier.
  long double whole() {
    const long double v = expression();
    if (p_ != t_.size()) fail("trailing text");
    return v;
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::runtime_error(std::string(why) + " at " + std::to_string(p_) + " in " + std::string(t_));
  }
  char peek() const { return p_ < t_.size() ? t_[p_] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail("expected character");
    ++p_;
  }

  // A leading '-' negates only the first term: "-2^2" gives -(2^2) = -4. A sign after an operator,
  // as in "x+-y", fails in primary as a missing operand.
  long double expression() {
    bool negate = false;
    if (peek() == '-') {
      negate = true;
      ++p_;
    }
    long double v = term();
    if (negate) v = -v;
    while (peek() == '+' || peek() == '-') {
      const char op = t_[p_++];
      const long double r = term();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }

  long double term() {
    long double v = factor();
    while (peek() == '*' || peek() == '/') {
      const char op = t_[p_++];
      const long double r = factor();
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }

  // The exponent is parsed by factor itself, so ^ groups to the right: 2^3^2 = 2^9 = 512. The
  // exponent cannot start with a sign, so "2^-3" fails.
  long double factor() {
    const long double base = postfix();
    if (peek() != '^') return base;
    ++p_;
    return std::pow(base, factor());
  }

  long double postfix() {
    long double v = primary();
    while (peek() == '!') {
      ++p_;
      // Truncates before the gamma step: 3.7! = tgamma(4) = 6, and "3!!" = 720.
      v = std::tgamma(std::trunc(v) + 1);
    }
    return v;
  }

  static bool name_char(char c) {
    // '@' and '.' count as name characters, so "@diff" is read as one name.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.';
  }

  long double primary() {
    if (peek() == '(') {
      ++p_;
      const long double v = expression();
      expect(')');
      return v;
    }
    const std::size_t start = p_;
    // A text starting with a digit or a dot is read as a number, so a name cannot start with a
    // digit: "2x" reads 2 and then fails as trailing text.
    if (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.') {
      while (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.') ++p_;
      if (peek() == 'e' || peek() == 'E') {
        ++p_;
        if (peek() == '-' || peek() == '+') ++p_;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++p_;
      }
      return std::stold(std::string(t_.substr(start, p_ - start)));
    }
    while (name_char(peek())) ++p_;
    if (p_ == start) fail("expected an operand");
    const std::string name(t_.substr(start, p_ - start));
    // A name without '(' is a variable, looked up with exact letter case.
    if (peek() != '(') {
      const auto it = owner_.variables.find(name);
      if (it == owner_.variables.end()) fail("unknown variable");
      return it->second;
    }
    ++p_;
    std::vector<std::string_view> args = argument_texts();
    return call(name, args);
  }

  // The argument texts up to the closing bracket, split at depth-0 commas.
  std::vector<std::string_view> argument_texts() {
    std::vector<std::string_view> args;
    std::size_t from = p_;
    int depth = 0;
    for (; p_ < t_.size(); ++p_) {
      const char c = t_[p_];
      if (c == '(') ++depth;
      // The test compares before decrementing: a ')' at depth 0 ends the list, leaving p_ on it
      // for expect.
      if (c == ')' && depth-- == 0) break;
      if (c == ',' && depth == 0) {
        args.push_back(t_.substr(from, p_ - from));
        from = p_ + 1;
      }
    }
    expect(')');
    // The last piece is added if it is non-empty or if commas came before. So "f()" has no
    // arguments, and "f(a,)" ends with an empty text that fails when evaluated.
    if (p_ - 1 > from || !args.empty()) args.push_back(t_.substr(from, p_ - 1 - from));
    return args;
  }

  long double sub(std::string_view text) { return Reader(owner_, text).whole(); }

  // Splits at the first depth-0 relation from the left. Two-character relations are tried first,
  // so "x>=1" splits into x and 1, not x and "=1".
  bool condition(std::string_view c) {
    int depth = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (c[i] == '(') ++depth;
      if (c[i] == ')') --depth;
      if (depth != 0) continue;
      static constexpr std::string_view kRelations[] = {">=", "=>", "<=", "=<", "<>", "=", ">", "<"};
      for (std::string_view r : kRelations) {
        if (c.substr(i).starts_with(r)) {
          const long double a = sub(c.substr(0, i));
          const long double b = sub(c.substr(i + r.size()));
          if (r == ">=" || r == "=>") return a >= b;
          if (r == "<=" || r == "=<") return a <= b;
          if (r == "<>") return a != b;
          if (r == "=") return a == b;
          if (r == ">") return a > b;
          return a < b;
        }
      }
    }
    fail("condition without comparison");
  }

  long double call(const std::string& f, const std::vector<std::string_view>& args) {
    if (f == "if") {
      // A missing branch gives 1 when the condition holds and 0 otherwise.
      if (condition(args.at(0))) return args.size() > 1 ? sub(args[1]) : 1.0L;
      return args.size() > 2 ? sub(args[2]) : 0.0L;
    }
    if (f == "@diff") {
      // The order is the second argument truncated to int. G is passed unevaluated, to be
      // evaluated repeatedly around the variable's value.
      const int order = static_cast<int>(sub(args.at(1)));
      return owner_.central_difference(args.at(0), std::string(args.at(2)), order);
    }
    std::vector<long double> a;
    for (std::string_view s : args) a.push_back(sub(s));
    // Each single-argument function requires exactly one argument.
    auto one = [&] {
      if (a.size() != 1) fail("one argument expected");
      return a[0];
    };
    if (f == "sin") return std::sin(one());
    if (f == "cos") return std::cos(one());
    if (f == "tan" || f == "tg") return std::tan(one());
    if (f == "cotan" || f == "ctg") return 1 / std::tan(one());
    if (f == "arcsin") return std::asin(one());
    if (f == "arccos") return std::acos(one());
    if (f == "arctan") return std::atan(one());
    // acos(-1) is pi, so this is pi/2 - arctan x.
    if (f == "arccotan") return std::acos(-1.0L) / 2 - std::atan(one());
    if (f == "sinh" || f == "sh") return std::sinh(one());
    if (f == "cosh" || f == "ch") return std::cosh(one());
    if (f == "tanh") return std::tanh(one());
    if (f == "cotanh") return 1 / std::tanh(one());
    if (f == "arcsinh") return std::asinh(one());
    if (f == "arccosh") return std::acosh(one());
    if (f == "arctanh") return std::atanh(one());
    if (f == "arccotanh") return std::atanh(1 / one());
    if (f == "ln") return std::log(one());
    if (f == "exp") return std::exp(one());
    if (f == "sqr") return one() * one();
    if (f == "sqrt") return std::sqrt(one());
    if (f == "log10" || f == "lg") return std::log10(one());
    if (f == "log2") return std::log2(one());
    if (f == "abs") return std::fabs(one());
    if (f == "sign") return one() > 0 ? 1.0L : one() < 0 ? -1.0L : 0.0L;
    if (f == "trunc") return std::trunc(one());
    if (f == "frac") return one() - std::trunc(one());
    if (f == "fact") return std::tgamma(std::trunc(one()) + 1);
    // The base comes first: log(2,8) = ln 8 / ln 2 = 3.
    if (f == "log") return std::log(a.at(1)) / std::log(a.at(0));
    // root(x,n) is x^(1/n), e.g. root(8,3) = 2.
    if (f == "root") return std::pow(a.at(0), 1 / a.at(1));
    if (f == "power") return std::pow(a.at(0), a.at(1));
    long double acc = 0;
    if (f == "sum" || f == "avr") {
      for (long double v : a) acc += v;
      return f == "sum" ? acc : acc / a.size();
    }
    if (f == "sumq") {
      for (long double v : a) acc += v * v;
      return acc;
    }
    if (f == "prod") {
      acc = 1;
      for (long double v : a) acc *= v;
      return acc;
    }
    if (f == "len") return a.size();
    if (f == "max" || f == "min") {
      // Starts from the first argument; a.at throws std::out_of_range when there is none.
      acc = a.at(0);
      for (long double v : a) acc = f == "max" ? std::max(acc, v) : std::min(acc, v);
      return acc;
    }
    // Test-only functions standing for functions added to the engine.
    if (f == "f") return std::exp(one()) * std::sin(one());
    if (f == "g") return a.at(0) * a.at(0) * a.at(1);
    fail("unknown function");
  }

  FormulaEvaluator& owner_;
  // A view only: the text must outlive the Reader.
  std::string_view t_;
  std::size_t p_ = 0;
};

}  // namespace

long double FormulaEvaluator::evaluate(std::string_view text) { return Reader(*this, text).whole(); }

long double FormulaEvaluator::central_difference(std::string_view text, const std::string& variable,
                                                 int order) {
  // Refers into the map, so every evaluation sees the shifted value. map::at throws
  // std::out_of_range for an unknown variable.
  long double& x = variables.at(variable);
  const long double x0 = x;
  // Truncation h^4 f^(5) against rounding 1e-19 |f| / h^order: small for both.
  const long double h = 2e-4L * std::max(1.0L, std::fabs(x0));
  // Restores x0 after each evaluation, so the caller sees the variable unchanged after a
  // successful call.
  auto at = [&](int k) {
    x = x0 + k * h;
    const long double v = evaluate(text);
    x = x0;
    return v;
  };
  // Five-point stencils: error of order h^4.
  if (order == 1) return (at(-2) - 8 * at(-1) + 8 * at(1) - at(2)) / (12 * h);
  if (order == 2) return (-at(-2) + 16 * at(-1) - 30 * at(0) + 16 * at(1) - at(2)) / (12 * h * h);
  throw std::runtime_error("central differences of order 1 and 2 only");
}

}  // namespace kvtf::engine::diff_test
