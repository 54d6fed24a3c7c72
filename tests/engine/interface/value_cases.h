// The formulas that evaluation tests compile and run, each with its value computed by the
// C++ compiler in long double, and the points (x, y, z, n, m) they are run at.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kvtf::engine::testing {

// Holds one formula and the reference that computes its value at a point (x, y, z, n, m).
struct ValueCase {
  const char* formula;
  // NaN marks a point where the formula has no real value.
  std::function<long double(long double x, long double y, long double z, int n, int m)> expected;
};

using L = long double;

// Elements of Xs = {1, 2, 3}; an index outside faults, which the reference says with NaN.
// The real d-th root: a negative x has one only for an odd whole degree, minus the root of |x|.
inline L real_root(L x, L d) {
  // For x >= 0 this is the ordinary power. For x < 0 with odd whole d, real_root(-8,3) finds
  // fmod(3,2) = 1 and returns -pow(8,1/3) = -2. real_root(-8,2) and real_root(-8,3.5) give NaN.
  if (x >= 0) return std::pow(x, 1 / d);
  const bool odd_whole = d == std::trunc(d) && std::fmod(d, 2.0L) != 0;
  return odd_whole ? -std::pow(-x, 1 / d) : std::numeric_limits<L>::quiet_NaN();
}

// Valid indices 0..2 map to 1..3, so element(2) is 3 and element(3) is NaN.
inline L element(int i) { return i >= 0 && i < 3 ? L(i + 1) : std::numeric_limits<L>::quiet_NaN(); }

// Each reference spells out the engine's rules. "n/2" divides in long double, so n=3 gives 1.5.
// Power binds tighter than unary minus and groups to the right, so "-x^2" is -(x*x) and "2^x^0.5"
// is 2^sqrt(x). arcctg is pi/2 - atan, log takes its base first, and bracket, index and if forms
// follow the cases below.
inline const ValueCase kValues[] = {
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
    {"root(x*y,n)", [](L x, L y, L, int n, int) { return real_root(x * y, n); }},
    {"root(x,y)", [](L x, L y, L, int, int) { return real_root(x, y); }},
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
       // sign is -1, 0 or 1, and frac keeps the sign of y/x because trunc rounds toward zero.
       return std::fabs(x - y) + (x > y ? 1 : x < y ? -1 : 0) + std::trunc(y / x) + (y / x - std::trunc(y / x)); }},
    {"fact(n)+(n+1)!", [](L, L, L, int n, int) { return std::tgamma(L(n + 1)) + std::tgamma(L(n + 2)); }},
    {"sqr(x)+sqrt(y)", [](L x, L y, L, int, int) { return x * x + std::sqrt(y); }},
    {"sum(x,y,z)*avr(1,2,x)-max(x,y,z)+min(x,y)", [](L x, L y, L z, int, int) {
       // avr(1,2,x) divides by the 3 listed values.
       return (x + y + z) * ((1 + 2 + x) / 3) - std::max({x, y, z}) + std::min(x, y); }},
    {"sumq(x,y)+norm(x,y)+prod(x,y,2)+len(x,y,z)", [](L x, L y, L, int, int) {
       // len counts its arguments, here 3.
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
       // The seven Xs cases and their neighbours check long operand chains; with n=3,
       // "fact(n)+(n+1)!" is 6 + 24 = 30.
       return ((x + 1) * (y + 1) + (x + 2) * (y + 2)) * ((x + 3) * (y + 3) + (x + 4) * (y + 4)) /
              ((x + 5) * (y + 5) - (x + 6) * (y + 6)); }},
    {"sin(cos(sin(cos(sin(cos(sin(cos(sin(cos(x))))))))))",
     [](L x, L, L, int, int) { L v = x; for (int i = 0; i < 5; ++i) v = std::sin(std::cos(v)); return v; }},
    {"sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x+sin(x))))))))))",
     [](L x, L, L, int, int) { L v = std::sin(x); for (int i = 0; i < 9; ++i) v = std::sin(x + v); return v; }},
    {"x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+x*(y+sin(x))))))))))",
     [](L x, L y, L, int, int) { L v = y + std::sin(x); for (int i = 0; i < 8; ++i) v = y + x * v; return x * v; }},
    // Operands whose order the planning changes, values shared between calls.
    {"(x+y)*(z+x)", [](L x, L y, L z, int, int) { return (x + y) * (z + x); }},
    {"-x-(y+z)*(x+2)+(y-z)*(x+sin(y))", [](L x, L y, L z, int, int) {
       // Both signs between the two products are tested, since a reordering of operands must keep
       // the subtraction's sign.
       return -x - (y + z) * (x + 2) + (y - z) * (x + std::sin(y)); }},
    {"-x-(y+z)*(x+2)-(y-z)*(x+sin(y))", [](L x, L y, L z, int, int) {
       return -x - (y + z) * (x + 2) - (y - z) * (x + std::sin(y)); }},
    {"sin(x)-(x+y)*(z+d)", [](L x, L y, L z, int, int) { return std::sin(x) - (x + y) * (z + L(0.25)); }},
    {"-x-(y+z)*(x+2)*(y-sin(z))", [](L x, L y, L z, int, int) { return -x - (y + z) * (x + 2) * (y - std::sin(z)); }},
    {"sin(x)/((x+y)*(z+1))", [](L x, L y, L z, int, int) { return std::sin(x) / ((x + y) * (z + 1)); }},
    {"-cos(y)*x/((x+y)*(z-x)*sin(z))", [](L x, L y, L z, int, int) { return -std::cos(y) * x / ((x + y) * (z - x) * std::sin(z)); }},
    {"log(sin(x)+3,(x+y)*(y+z))", [](L x, L y, L z, int, int) { return std::log((x + y) * (y + z)) / std::log(std::sin(x) + 3); }},
    {"x-(y-(z-(x+sin(y))*(y+sin(z))))/(x*y+(z-x)*(y-z))", [](L x, L y, L z, int, int) {
       return x - (y - (z - (x + std::sin(y)) * (y + std::sin(z)))) / (x * y + (z - x) * (y - z)); }},
    {"sin(x)*cos(x)", [](L x, L, L, int, int) { return std::sin(x) * std::cos(x); }},
    {"cos(x)-sin(x)*sin(x)", [](L x, L, L, int, int) { return std::cos(x) - std::sin(x) * std::sin(x); }},
    {"sin(2*x+1)+cos(2*x+1)", [](L x, L, L, int, int) { return std::sin(2 * x + 1) + std::cos(2 * x + 1); }},
    {"exp(sqr(x))*exp(sqr(x))-exp(-sqr(x))", [](L x, L, L, int, int) {
       // exp(sqr(x)) appears twice, so a shared value must give the same result as two
       // evaluations.
       return std::exp(x * x) * std::exp(x * x) - std::exp(-x * x); }},
    {"tg(y)*ctg(y)+ctg(x)-tg(x)", [](L x, L y, L, int, int) { return std::tan(y) / std::tan(y) + 1 / std::tan(x) - std::tan(x); }},
    {"arcsin(x/9)+arccos(x/9)*arctg(y)-arcctg(y)+arcsin(y/9)*arccos(y/9)", [](L x, L y, L, int, int) {
       const L half_pi = std::acos(-1.0L) / 2;
       // arcctg(y) is written as pi/2 - atan(y), matching the earlier arctg/arcctg case.
       return std::asin(x / 9) + std::acos(x / 9) * std::atan(y) - (half_pi - std::atan(y)) + std::asin(y / 9) * std::acos(y / 9); }},
    {"arcctg(z)*arctg(z)", [](L, L, L z, int, int) { return (std::acos(-1.0L) / 2 - std::atan(z)) * std::atan(z); }},
    {"sh(x)*ch(x)+th(x)-cth(x)+exp(x)", [](L x, L, L, int, int) {
       return std::sinh(x) * std::cosh(x) + std::tanh(x) - 1 / std::tanh(x) + std::exp(x); }},
    {"exp(z)/ch(z)-cth(z)*sh(z)", [](L, L, L z, int, int) { return std::exp(z) / std::cosh(z) - std::cosh(z); }},
    {"sqrt(exp(sin(x)))-sqrt(exp(sin(x)))*ln(exp(sin(x)))", [](L x, L, L, int, int) {
       // ln(exp(s)) is s, so with s = sin(x) the difference factors as sqrt(exp(s))*(1 - s).
       return std::sqrt(std::exp(std::sin(x))) * (1 - std::sin(x)); }},
    {"sum(Xs)*sum(Xs)-fact(n)*fact(n)", [](L, L, L, int n, int) { return 36 - std::tgamma(L(n + 1)) * std::tgamma(L(n + 1)); }},
};

struct ValuePoint {
  // x, y and z go to long double variables, and n and m to integer variables.
  long double x, y, z;
  int n, m;
};

// With n = 3, 2, 5, "Xs[n-1]" reads indices 2, 1 and 4, so the last point checks the NaN case.
// "Xs[x-1]" truncates -0.5 to 0 and -2.5 to -2, giving 1 and then NaN.
inline const ValuePoint kValuePoints[] = {
    {3, 5, 0.75L, 3, 4}, {0.5L, 1.25L, -2.5L, 2, -1}, {-1.5L, 7, 3.25L, 5, 0}};

}  // namespace kvtf::engine::testing
