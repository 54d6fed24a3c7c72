// Every built-in function under each of its names, compiled and run, against libm in long
// double; and the edge cases of the power, root, sign and length routines as formulas.
#include "tests/engine/interface/engine_fixture.h"

#include "engine/interface/interface_state.h"

#include <functional>
#include <vector>

namespace kvtf::engine::testing {
namespace {

using L = long double;

// One function of one real argument: every name it is called by, a long double reference, and the
// points where both are compared.
struct FunctionCase {
  std::vector<const char*> names;  // the main name and its aliases
  std::function<L(L)> reference;
  std::vector<L> points;
};

// These have no std function and are taken as reciprocals, so their points avoid 0.
L cot(L x) { return 1 / std::tan(x); }
L coth(L x) { return 1 / std::tanh(x); }

// Points stay inside each domain; for example arccosh starts at 1.5 and arctanh stays within (-1,
// 1). arccotan is checked as pi/2 - atan(x), with pi taken as acos(-1), and fact as
// tgamma(trunc(x)+1), so 5 gives 120.
const FunctionCase kOneArgument[] = {
    {{"sqr"}, [](L x) { return x * x; }, {-1.5L, 3}},
    {{"sqrt"}, [](L x) { return std::sqrt(x); }, {0.25L, 7}},
    {{"ln"}, [](L x) { return std::log(x); }, {0.5L, 10}},
    {{"exp"}, [](L x) { return std::exp(x); }, {-2, 0.5L, 11}},
    {{"log2", "lg2"}, [](L x) { return std::log2(x); }, {0.3L, 1024}},
    {{"log10", "lg"}, [](L x) { return std::log10(x); }, {0.01L, 7}},
    {{"sin"}, [](L x) { return std::sin(x); }, {-1, 0.5L, 100}},
    {{"cos"}, [](L x) { return std::cos(x); }, {-1, 0.5L, 100}},
    {{"tan", "tg"}, [](L x) { return std::tan(x); }, {-1, 0.5L}},
    {{"cotan", "ctg", "cot"}, cot, {-1, 0.5L}},
    {{"arcsin", "asin"}, [](L x) { return std::asin(x); }, {-0.5L, 0.9L}},
    {{"arccos", "acos"}, [](L x) { return std::acos(x); }, {-0.5L, 0.9L}},
    {{"arctan", "arctg", "atan"}, [](L x) { return std::atan(x); }, {-3, 0.5L}},
    {{"arccotan", "arcctg", "acot"}, [](L x) { return std::acos(-1.0L) / 2 - std::atan(x); }, {-3, 0.5L}},
    {{"sinh", "sh"}, [](L x) { return std::sinh(x); }, {-2, 1.5L}},
    {{"cosh", "ch"}, [](L x) { return std::cosh(x); }, {-2, 1.5L}},
    {{"tanh", "th"}, [](L x) { return std::tanh(x); }, {-2, 1.5L}},
    {{"cotanh", "cth", "coth"}, coth, {-2, 1.5L}},
    {{"arcsinh", "arcsh", "asinh"}, [](L x) { return std::asinh(x); }, {-2, 1.5L}},
    {{"arccosh", "arcch", "acosh"}, [](L x) { return std::acosh(x); }, {1.5L, 10}},
    {{"arctanh", "arcth", "atanh"}, [](L x) { return std::atanh(x); }, {-0.5L, 0.25L}},
    {{"arccotanh", "arccth", "acoth"}, [](L x) { return std::atanh(1 / x); }, {-3, 1.5L}},
    {{"abs"}, [](L x) { return std::fabs(x); }, {-2.5L, 3}},
    {{"trunc"}, [](L x) { return std::trunc(x); }, {-2.5L, 3.75L}},
    {{"frac"}, [](L x) { return x - std::trunc(x); }, {-2.5L, 3.75L}},
    {{"sign", "sgn"}, [](L x) { return L(x > 0) - L(x < 0); }, {-2.5L, 3.75L, 0}},
    {{"fact"}, [](L x) { return std::tgamma(std::trunc(x) + 1); }, {0, 5, 12}},
};

// Each fixture adds every startup alias to its row and then invalidates the engine's function
// list, which was built before the table changed.
class BuiltinFunctions : public EngineTest {
 protected:
  BuiltinFunctions() {
    for (const auto& [row, alias] : kStartupAliases) e.table[row].names.push_back(alias);
    e.functions.invalidate();
  }
};

// Each function once with a variable argument (a computed value) and once with a constant
// one (folded while compiling), under every name it has.
TEST_F(BuiltinFunctions, EveryNameAgreesWithLongDouble) {
  for (const FunctionCase& c : kOneArgument) {
    for (const char* name : c.names) {
      for (L point : c.points) {
        x = point;
        const L want = c.reference(point);
        // The tolerance is relative above 1 and absolute below it: want = 100 gives 4e-17, and
        // want = 0.5 gives 4e-19.
        const L tolerance = 4e-19L * std::max(L(1), std::fabs(want));
        // The difference is taken in long double and is converted to double only for
        // `EXPECT_NEAR`.
        EXPECT_NEAR(static_cast<double>(eval(std::string(name) + "(x)") - want), 0.0,
                    static_cast<double>(tolerance)) << name << "(" << double(point) << ")";
        // With extended constant precision, the folded constant keeps every printed digit. The
        // setting goes back to double afterwards for the next call with a variable argument.
        e.options.constant_precision = kFormatExtended;
        char text[96];
        // %.21Lg prints 21 significant digits, enough to bring an 80-bit long double back
        // unchanged.
        std::snprintf(text, sizeof text, "%s(%.21Lg)", name, point);
        EXPECT_NEAR(static_cast<double>(eval(text) - want), 0.0, static_cast<double>(tolerance)) << text;
        e.options.constant_precision = kFormatDouble;
      }
    }
  }
}

// With n = 3, x^n and root(x,n) are compared with the fixed exponent 3 whatever b is.
TEST_F(BuiltinFunctions, TwoArgumentRowsAndTheirResolutions) {
  const struct {
    const char* formula;
    std::function<L(L, L)> reference;
  } cases[] = {
      {"log(x,y)", [](L a, L b) { return std::log(b) / std::log(a); }},
      {"logn(x,y)", [](L a, L b) { return std::log(b) / std::log(a); }},
      {"power(x,y)", [](L a, L b) { return std::pow(a, b); }},
      {"x^y", [](L a, L b) { return std::pow(a, b); }},
      {"root(x,y)", [](L a, L b) { return std::pow(a, 1 / b); }},
      {"x^n", [](L a, L) { return std::pow(a, 3.0L); }},
      {"root(x,n)", [](L a, L) { return std::cbrt(a); }},
      {"x^(-n)", [](L a, L) { return std::pow(a, -3.0L); }},
  };
  n_ = 3;
  for (const auto& c : cases) {
    // The references keep the formula's argument order; for example log(x,y) at (2, 8) is log base
    // 2 of 8, which is 3.
    for (auto [a, b] : {std::pair<L, L>{2, 8}, {1.5L, 0.25L}, {10, 3.5L}}) {
      x = a, y = b;
      const L want = c.reference(a, b);
      EXPECT_NEAR(static_cast<double>(eval(c.formula) - want), 0.0,
                  static_cast<double>(1e-18L * std::max(L(1), std::fabs(want))))
          << c.formula << " at " << double(a) << ", " << double(b);
    }
  }
}

// The expected values come from the engine's own rules, not from libm.
TEST_F(BuiltinFunctions, EdgesOfPowersRootsAndAggregates) {
  x = 0, y = 2.5L;
  EXPECT_EQ(eval("x^y"), 0);  // 0 to a non-integer power
  x = -2, y = 3;
  // -2 to the real power 3 gives -8, not the NaN a real power of a negative base would give.
  EXPECT_EQ(eval("x^y"), -8);  // an integral real exponent is an integer power
  // y = 0 gives 1 for every base, including 0, both as a variable and as a literal exponent.
  for (L base : {0.0L, -7.5L, 3.0L}) {
    x = base, y = 0;
    EXPECT_EQ(eval("x^y"), 1);
    EXPECT_EQ(eval("x^0"), 1);
  }
  x = -8;
  // An odd root of a negative number is real; the even root below faults.
  EXPECT_EQ(eval("root(x,3)"), -2);
  x = -4;
  EXPECT_THROW(eval("root(x,2)"), IntegerDivisionByZero);
  // A negative zero has sign 0, like a positive zero.
  x = -0.0L;
  EXPECT_EQ(eval("sign(x)"), 0);
  // `len` reads the length prefix; `sum` over the 40000 elements is expected to be 0.
  LengthPrefixedArray<Extended10> big(40000);
  xs_data = big.data();
  EXPECT_EQ(eval("len(Xs)"), 40000);
  EXPECT_EQ(eval("sum(Xs)"), 0);
  // For an empty array, `sum`, `len` and `max` read nothing and give 0, `prod` gives 1, and
  // `Xs[0]` faults.
  LengthPrefixedArray<Extended10> empty;
  xs_data = empty.data();
  EXPECT_EQ(eval("sum(Xs)+len(Xs)+max(Xs)"), 0);  // an empty array reads nothing
  EXPECT_EQ(eval("prod(Xs)"), 1);
  EXPECT_THROW(eval("Xs[0]"), InvalidOperation);
  // fact(1755) faults both when it is folded at compile time and when it is computed from n at run
  // time.
  EXPECT_THROW(eval("fact(1755)"), InvalidOperation);  // folded while compiling: it faults there
  n_ = 1755;
  EXPECT_THROW(eval("fact(n)"), InvalidOperation);
  // Points Xs back at the fixture's array before the local arrays are destroyed.
  xs_data = xs.data();
}

}  // namespace
}  // namespace kvtf::engine::testing
