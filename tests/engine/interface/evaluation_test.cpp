// Formulas compiled to code and run, against the same expressions computed in C++
// long double, under every combination of the code-generation settings that must not
// change a value beyond rounding.
#include "tests/engine/interface/engine_fixture.h"

#include <functional>
#include <limits>

namespace kvtf::engine::testing {
namespace {

struct ValueCase {
  const char* formula;
  std::function<long double(long double x, long double y, long double z, int n, int m)> expected;
};

using L = long double;

// Elements of Xs = {1, 2, 3}; an index outside faults, which the reference says with NaN.
L element(int i) { return i >= 0 && i < 3 ? L(i + 1) : std::numeric_limits<L>::quiet_NaN(); }

const ValueCase kValues[] = {
    {"1+2", [](L, L, L, int, int) { return 3.0L; }},
    {"x", [](L x, L, L, int, int) { return x; }},
    {"-x", [](L x, L, L, int, int) { return -x; }},
    {"2*x+3", [](L x, L, L, int, int) { return 2 * x + 3; }},
    {"3-x", [](L x, L, L, int, int) { return 3 - x; }},
    {"x+y+z", [](L x, L y, L z, int, int) { return x + y + z; }},
    {"x-2*y+z/4-1", [](L x, L y, L z, int, int) { return x - 2 * y + z / 4 - 1; }},
    {"-(x+y)", [](L x, L y, L, int, int) { return -(x + y); }},
    {"n+2*m", [](L, L, L, int n, int m) { return L(n + 2 * m); }},
    {"n/2+m", [](L, L, L, int n, int m) { return n / 2.0L + m; }},
    {"-n", [](L, L, L, int n, int) { return L(-n); }},
    {"3*n-7", [](L, L, L, int n, int) { return L(3 * n - 7); }},
    {"3*x*y+1", [](L x, L y, L, int, int) { return 3 * x * y + 1; }},
    {"2*x*n", [](L x, L, L, int n, int) { return 2 * x * n; }},
    {"x*n-m*y", [](L x, L y, L, int n, int m) { return x * n - m * y; }},
    {"x*x", [](L x, L, L, int, int) { return x * x; }},
    {"(x+1)*(y-2)*z/(x*y)", [](L x, L y, L z, int, int) { return (x + 1) * (y - 2) * z / (x * y); }},
    {"x/(y+1)/sin(x)", [](L x, L y, L, int, int) { return x / (y + 1) / std::sin(x); }},
    {"2/sin(x)", [](L x, L, L, int, int) { return 2 / std::sin(x); }},
    {"sin(x)/cos(y)/exp(z)", [](L x, L y, L z, int, int) { return std::sin(x) / std::cos(y) / std::exp(z); }},
    {"x^2", [](L x, L, L, int, int) { return x * x; }},
    {"x^0.5", [](L x, L, L, int, int) { return std::sqrt(x); }},
    {"x^7", [](L x, L, L, int, int) { return std::pow(x, 7.0L); }},
    {"x^(-3)+y^(-16)", [](L x, L y, L, int, int) { return std::pow(x, -3.0L) + std::pow(y, -16.0L); }},
    {"x^1.5", [](L x, L, L, int, int) { return std::pow(x, 1.5L); }},
    {"x^n", [](L x, L, L, int n, int) { return std::pow(x, L(n)); }},
    {"x^(n+m)", [](L x, L, L, int n, int m) { return std::pow(x, L(n + m)); }},
    {"2^n", [](L, L, L, int n, int) { return std::pow(2.0L, L(n)); }},
    {"(-1)^n", [](L, L, L, int n, int) { return n % 2 ? -1.0L : 1.0L; }},
    {"x^y", [](L x, L y, L, int, int) { return std::pow(x, y); }},
    {"2^x^0.5", [](L x, L, L, int, int) { return std::pow(2.0L, std::sqrt(x)); }},
    {"-x^2", [](L x, L, L, int, int) { return -x * x; }},
    {"root(x,3)", [](L x, L, L, int, int) { return std::cbrt(x); }},
    {"root(x*y,n)", [](L x, L y, L, int n, int) { return std::pow(x * y, 1.0L / n); }},
    {"root(x,y)", [](L x, L y, L, int, int) { return std::pow(x, 1 / y); }},
    {"sin(x)+cos(y)*2-1", [](L x, L y, L, int, int) { return std::sin(x) + std::cos(y) * 2 - 1; }},
    {"2*sin(x)+1", [](L x, L, L, int, int) { return 2 * std::sin(x) + 1; }},
    {"sin(x)*cos(x)+x^7", [](L x, L, L, int, int) { return std::sin(x) * std::cos(x) + std::pow(x, 7.0L); }},
    {"tg(x)+ctg(y)", [](L x, L y, L, int, int) { return std::tan(x) + 1 / std::tan(y); }},
    {"arctg(x)+arcctg(y)", [](L x, L y, L, int, int) { return std::atan(x) + std::acos(-1.0L) / 2 - std::atan(y); }},
    {"arcsin(x/4)+arccos(y/10)", [](L x, L y, L, int, int) { return std::asin(x / 4) + std::acos(y / 10); }},
    {"sh(x)-ch(y)+th(z)", [](L x, L y, L z, int, int) { return std::sinh(x) - std::cosh(y) + std::tanh(z); }},
    {"cth(x)+arcsh(y)+arcth(z/10)", [](L x, L y, L z, int, int) { return 1 / std::tanh(x) + std::asinh(y) + std::atanh(z / 10); }},
    {"arcch(y)+arccth(y)", [](L, L y, L, int, int) { return std::acosh(y) + std::atanh(1 / y); }},
    {"ln(x)+lg(y)+log2(z)+exp(x/3)", [](L x, L y, L z, int, int) { return std::log(x) + std::log10(y) + std::log2(z) + std::exp(x / 3); }},
    {"log(2,x*y)", [](L x, L y, L, int, int) { return std::log2(x * y); }},
    {"abs(x-y)+sign(x-y)+trunc(y/x)+frac(y/x)", [](L x, L y, L, int, int) {
       return std::fabs(x - y) + (x > y ? 1 : x < y ? -1 : 0) + std::trunc(y / x) + (y / x - std::trunc(y / x)); }},
    {"fact(n)+(n+1)!", [](L, L, L, int n, int) { return std::tgamma(L(n + 1)) + std::tgamma(L(n + 2)); }},
    {"sqr(x)+sqrt(y)", [](L x, L y, L, int, int) { return x * x + std::sqrt(y); }},
    {"sum(x,y,z)*avr(1,2,x)-max(x,y,z)+min(x,y)", [](L x, L y, L z, int, int) {
       return (x + y + z) * ((1 + 2 + x) / 3) - std::max({x, y, z}) + std::min(x, y); }},
    {"sumq(x,y)+norm(x,y)+prod(x,y,2)+len(x,y,z)", [](L x, L y, L, int, int) {
       return x * x + y * y + std::sqrt(x * x + y * y) + x * y * 2 + 3; }},
    {"sum(Xs)+prod(Xs)+len(Xs)+max(Is)-min(Ds)+avr(Is)", [](L, L, L, int, int) { return 6 + 6 + 3 + 7 - 0.5L + 5.5L; }},
    {"Xs[0]+Xs[n-1]*Xs(2)", [](L, L, L, int n, int) { return element(n - 1) == element(n - 1) ? 1 + element(n - 1) * 3 : element(n - 1); }},
    {"Xs[x-1]", [](L x, L, L, int, int) { return element(static_cast<int>(std::trunc(x - 1))); }},
    {"if(x>y,x,y)+if(x<=y,1)+if(x<>y,5,6)+if(x=x)", [](L x, L y, L, int, int) {
       return (x > y ? x : y) + (x <= y ? 1 : 0) + (x != y ? 5 : 6) + 1; }},
    {"if(x>0,if(y>0,1,2),if(y>0,3,4))*10+if(x+y>=7,1,-1)", [](L x, L y, L, int, int) {
       return (x > 0 ? (y > 0 ? 1 : 2) : (y > 0 ? 3 : 4)) * 10 + (x + y >= 7 ? 1 : -1); }},
    {"d*f+d/x", [](L x, L, L, int, int) { return L(0.25) * L(0.75f) + L(0.25) / x; }},
    {"|x-y|*[y/x]+{z}", [](L x, L y, L z, int, int) { return std::fabs(x - y) * std::trunc(y / x) + (z - std::trunc(z)); }},
    {"pi*x", [](L x, L, L, int, int) { return 3.14159265358979323846264338327950288L * x; }},
    {"((x+1)*(y+1)+(x+2)*(y+2))*((x+3)*(y+3)+(x+4)*(y+4))/((x+5)*(y+5)-(x+6)*(y+6))",
     [](L x, L y, L, int, int) {
       return ((x + 1) * (y + 1) + (x + 2) * (y + 2)) * ((x + 3) * (y + 3) + (x + 4) * (y + 4)) /
              ((x + 5) * (y + 5) - (x + 6) * (y + 6)); }},
    {"sin(cos(sin(cos(sin(cos(sin(cos(sin(cos(x))))))))))",
     [](L x, L, L, int, int) { L v = x; for (int i = 0; i < 5; ++i) v = std::sin(std::cos(v)); return v; }},
    {"sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x))))))))))",
     [](L x, L, L, int, int) { L v = std::sin(x); for (int i = 0; i < 9; ++i) v = std::sin(x + v); return v; }},
    {"x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+sin(x))))))))))",
     [](L x, L y, L, int, int) { L v = y + std::sin(x); for (int i = 0; i < 8; ++i) v = y + x * v; return x * v; }},
};

struct Setting {
  bool short_forms;
  int32_t limit;
  int32_t level_format;
  int32_t constant_precision;
};

class Evaluation : public EngineTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(Evaluation, FormulasMatchLongDouble) {
  const Setting s = GetParam();
  e.options.short_forms = s.short_forms;
  e.options.register_limit = s.limit;
  e.options.level_format = s.level_format;
  e.options.constant_precision = s.constant_precision;
  const struct {
    long double x, y, z;
    int n, m;
  } points[] = {{3, 5, 0.75L, 3, 4}, {0.5L, 1.25L, -2.5L, 2, -1}, {-1.5L, 7, 3.25L, 5, 0}};
  d = 0.25;
  f = 0.75f;
  // Slot and constant formats narrower than extended round intermediate values.
  const long double tolerance = s.constant_precision == kFormatFloat || s.level_format == kFormatFloat ? 1e-6L
                                : s.constant_precision == kFormatDouble || s.level_format == kFormatDouble ? 1e-14L
                                                                                                         : 1e-17L;
  for (const auto& p : points) {
    x = p.x, y = p.y, z = p.z, n_ = p.n, m = p.m;
    for (const ValueCase& c : kValues) {
      const long double want = c.expected(p.x, p.y, p.z, p.n, p.m);
      long double got;
      try {
        got = eval(c.formula);
      } catch (const Fault& fault) {
        // Some formulas leave their domain at some points; the reference says so too.
        EXPECT_FALSE(std::isfinite(want)) << c.formula << " faulted: " << fault.what();
        continue;
      } catch (const ESyntaxError& err) {
        ADD_FAILURE() << c.formula << ": " << err.what() << " " << err.fragment();
        continue;
      }
      if (!std::isfinite(want)) continue;
      EXPECT_LE(std::fabs(got - want), tolerance * std::max(1.0L, std::fabs(want)))
          << c.formula << " at x=" << double(p.x) << " y=" << double(p.y) << ": got " << double(got)
          << " want " << double(want);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, Evaluation,
    ::testing::Values(Setting{true, 8, kFormatExtended, kFormatExtended},
                      Setting{false, 8, kFormatExtended, kFormatExtended},
                      Setting{true, 1, kFormatExtended, kFormatExtended},
                      Setting{false, 2, kFormatExtended, kFormatExtended},
                      Setting{true, 8, kFormatDouble, kFormatDouble},
                      Setting{true, 3, kFormatDouble, kFormatExtended},
                      Setting{false, 8, kFormatExtended, kFormatFloat}));

}  // namespace
}  // namespace kvtf::engine::testing
