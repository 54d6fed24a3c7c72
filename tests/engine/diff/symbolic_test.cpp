// Symbolic differentiation: the golden derivative texts of derivatives.txt, and the
// values of derivative texts against central differences of the formula they came from.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/diff/differentiator.h"
#include "formula_evaluator.h"

namespace kvtf::engine {
namespace {

struct GoldenCase {
  int line = 0;
  std::string formula;
  int order = 1;
  std::string expected;
  std::string variable = "x";
};

// Strips spaces only, not tabs, from both ends; a line of only spaces, or an empty one, gives an
// empty string, so " 2*x " becomes "2*x".
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Each kept line is split on ';' into formula, order, expected text and an optional variable;
// fields.at throws std::out_of_range when a line has fewer than three fields. A file that cannot
// be opened yields no cases, which GoldenTexts then rejects.
std::vector<GoldenCase> read_golden(const std::string& path) {
  std::ifstream in(path);
  std::vector<GoldenCase> cases;
  std::string line;
  // The counter advances on skipped lines too, so a reported line matches the physical line of the
  // file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (trim(line).empty() || trim(line).front() == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    GoldenCase c;
    c.line = number;
    // Blanks inside the formula stay: the differentiator must drop them itself.
    c.formula = fields.at(0);
    while (!c.formula.empty() && c.formula.back() == ' ') c.formula.pop_back();
    // Only a single leading blank is removed: " x" becomes "x", while "  x" keeps both blanks.
    if (c.formula.size() > 1 && c.formula.front() == ' ' && c.formula[1] != ' ') c.formula.erase(0, 1);
    // std::stoi throws on a field that is not a number.
    c.order = std::stoi(fields.at(1));
    c.expected = trim(fields.at(2));
    if (fields.size() > 3) c.variable = trim(fields[3]);
    cases.push_back(c);
  }
  return cases;
}

TEST(SymbolicDerivative, GoldenTexts) {
  const auto cases = read_golden(KVTF_DIFF_FIXTURES "/derivatives.txt");
  // An empty result from a missing file fails here, so the loop below never passes with nothing
  // checked.
  ASSERT_GT(cases.size(), 100u) << "fixture not found or empty";
  for (const GoldenCase& c : cases) {
    // A fresh differentiator for each case, so no variable or error state carries over from the
    // previous line.
    TQuorvexD_Custom d;
    fdSetDiffVar(d, c.variable);
    std::string result;
    const bool ok = fdDiffExpr(d, c.formula, c.order, result);
    // The code starts at -1 and must read 0 after the call.
    int code = -1;
    fdGetSyntaxErrorCode(d, code);
    EXPECT_TRUE(ok) << "line " << c.line << ": " << c.formula << " failed with " << code;
    EXPECT_EQ(code, 0) << "line " << c.line;
    // Reports as "d^2/dx of ...", with the order and variable from the fixture.
    EXPECT_EQ(result, c.expected) << "line " << c.line << ": d^" << c.order << "/d" << c.variable
                                  << " of " << c.formula;
  }
}

// Each round's text, evaluated at a point, must match a central difference of the
// previous round's text there: catches a wrong template whatever its exact wording.
struct ValueCase {
  const char* formula;
  // How many successive first derivatives are taken and checked.
  int orders;
};

constexpr ValueCase kValueCases[] = {
    {"x^3-2*x", 4},          {"sin(2*x)*cos(x)", 3},   {"exp(x)/x", 3},
    {"x^x", 3},              {"ln(x^2+1)", 3},         {"sqrt(x)*x", 3},
    {"tan(x)", 3},           {"cotan(x)", 3},          {"arcsin(x/2)", 3},
    {"arccos(x/2)", 3},      {"arctan(x)", 3},         {"arccotan(x)", 3},
    {"tanh(x)", 3},          {"cotanh(x)", 3},         {"arcsinh(x)", 3},
    {"arccosh(x+2)", 3},     {"arctanh(x/2)", 3},      {"arccotanh(x+2)", 3},
    {"log2(x)", 3},          {"log10(x)", 3},          {"abs(x-1)", 2},
    {"log(x,3)", 3},         {"log(2,x)", 3},          {"log(x,x+1)", 2},
    {"root(x,3)", 3},        {"root(2,x)", 3},         {"root(x,x)", 2},
    {"x^2.5", 3},            {"(2*x)^3", 3},           {"(-x)^3", 3},
    {"2^3^x", 2},            {"a^x", 3},               {"x^a", 3},
    {"sumq(x)", 2},          {"sum(x,x^2)", 2},        {"avr(x,sin(x))", 2},
    {"max(x,2-x,y)", 2},     {"min(x,y,2-x)", 2},      {"max(sin(x),cos(x))", 2},
    {"if(x>1,x^2,-x)", 2},   {"if(x<y,x)", 2},         {"frac(2*x)", 2},
    {"-x^2*a", 3},           {"x/(1+x)", 3},           {"1/x", 3},
    {"cosh(x)*sinh(x)", 3},  {"sqr(sin(x))", 3},       {"-(x-a)/(x+a)", 3},
    {"x*f(x)", 2},           {"g(x,x)", 2},            {"x*3!+fact(x)", 2},
    {"abs(x-2)*x", 2},       {"frac(x)*x", 2},             {"exp(-x^2)", 3},
};

// The points stay clear of the kinks and jumps in the cases: frac(2*x) at 0.8 is 1.6, abs(x-1) and
// if(x>1,...) switch at 1, and arcsin(x/2) needs |x| < 2.
constexpr long double kPoints[] = {0.3L, 0.8L, 1.4L};

TEST(SymbolicDerivative, ValuesMatchCentralDifferences) {
  diff_test::FormulaEvaluator eval;
  // y and a stay fixed for every case, while x is overwritten at each point.
  eval.variables = {{"x", 0}, {"y", 0.7L}, {"a", 1.3L}};
  for (const ValueCase& c : kValueCases) {
    TQuorvexD_Custom d;
    // texts[k] is the k-th derivative, each made by differentiating texts[k-1] once with the same
    // differentiator.
    std::vector<std::string> texts{c.formula};
    for (int k = 1; k <= c.orders; ++k) {
      std::string next;
      // ASSERT_TRUE ends the whole test at the first formula that cannot be differentiated.
      ASSERT_TRUE(fdDiffExpr(d, texts.back(), 1, next)) << c.formula << " order " << k;
      texts.push_back(next);
    }
    for (long double x : kPoints) {
      eval.variables["x"] = x;
      for (int k = 1; k <= c.orders; ++k) {
        long double symbolic = 0, numeric = 0;
        try {
          symbolic = eval.evaluate(texts[k]);
          numeric = eval.central_difference(texts[k - 1], "x", 1);
        } catch (const std::exception& e) {
          ADD_FAILURE() << c.formula << " order " << k << ": " << e.what();
          // Skips only this order at this point; the later orders are still compared.
          continue;
        }
        // The margin grows with the numeric value: a numeric value of 100 allows about 1.01e-5,
        // and a value near 0 allows about 1e-7.
        EXPECT_NEAR(static_cast<double>(symbolic), static_cast<double>(numeric),
                    1e-7 * (1 + std::fabs(static_cast<double>(numeric))))
            << c.formula << ", order " << k << " at x = " << static_cast<double>(x)
            << "\n  text: " << texts[k];
      }
    }
  }
}

TEST(SymbolicDerivative, FlagsNumericTermsOfTheLastRound) {
  struct Case {
    const char* formula;
    int order;
    bool numeric;
  };
  // In these cases the flag is set by calls of f or a two-argument sumq, but not by sin,
  // trunc(f(x)) or an if over x.
  constexpr Case kCases[] = {
      {"sin(x)*x", 1, false},   {"f(x)", 1, true},         {"x*f(x)", 2, true},
      {"trunc(f(x))", 1, false}, {"if(x>0,x,0)", 1, false}, {"sumq(x,y)", 1, true},
      // a compared value is copied as it stands: only an "@diff" term in it needs work
      {"if(f(x)>0,x,0)", 1, false}, {"if(@diff(f(x),1,x)>0,x)", 1, true},
  };
  for (const Case& c : kCases) {
    // A new differentiator per case, so the flag reflects only this formula.
    TQuorvexD_Custom d;
    std::string result;
    ASSERT_TRUE(fdDiffExpr(d, c.formula, c.order, result)) << c.formula;
    EXPECT_EQ(d.needs_numeric(), c.numeric) << c.formula << " -> " << result;
  }
}

// Brackets nested far deeper than a call stack would allow.
TEST(SymbolicDerivative, DeepNestingNeedsNoRecursion) {
  constexpr int kDepth = 200000;
  // 200000 opening brackets around x, then as many closing ones.
  const std::string formula = std::string(kDepth, '(') + "x" + std::string(kDepth, ')');
  TQuorvexD_Custom d;
  std::string result;
  ASSERT_TRUE(fdDiffExpr(d, formula, 1, result));
  // The whole nest collapses to a single bracket pair around 1, the derivative of x.
  EXPECT_EQ(result, "(1)");
}

}  // namespace
}  // namespace kvtf::engine
