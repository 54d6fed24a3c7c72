// The calculator's scientific functions of extended values. Each throws a Fault when
// its argument is outside its domain or the result overflows.
#pragma once

#include <string_view>

namespace kvtf {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;

enum class AngleMode { Deg, Rad, Grad };

AngleMode angle_mode(std::string_view name);  // "deg", "rad", "grad"
std::string_view angle_name(AngleMode mode);
AngleMode next_angle_mode(AngleMode mode);    // deg -> rad -> grad -> deg
// x in `mode` converted into the next mode (the angle-mode key).
long double convert_to_next(long double x, AngleMode mode);

long double DToR(long double x);
long double GToR(long double x);
long double RToD(long double x);
long double RToG(long double x);
long double ToDRG(long double degrees, AngleMode mode);   // degrees into `mode`
long double ToDeg(long double x, AngleMode mode);         // x in `mode` into degrees

// Trigonometry in an angle mode. Sine, cosine, tangent and cotangent show results
// below 1E-18 as 0; tangent and cotangent fault beyond 1E+18; arc sine and arc cosine
// give 0 for results below 1E-19 radians.
long double sinus(long double x, AngleMode mode);
long double cosinus(long double x, AngleMode mode);
long double Tang(long double x, AngleMode mode);
long double CTang(long double x, AngleMode mode);
long double ArcSinus(long double x, AngleMode mode);
long double ArcCosinus(long double x, AngleMode mode);
long double ArcTang(long double x, AngleMode mode);
long double ArcCTang(long double x, AngleMode mode);

// Hyperbolic functions and their inverses, as formulas compute them.
long double sh(long double x);
long double ch(long double x);
long double th(long double x);
long double cth(long double x);
long double arcsh(long double x);
long double arcch(long double x);
long double arcth(long double x);
long double arccth(long double x);

long double LogN(long double a, long double b);  // log of b to base a
long double Lne(long double x);
long double exponent(long double x);             // e^x
long double lg(long double x);                   // decimal logarithm
long double Qroot(long double x);
long double Quad(long double x);
long double reciprocal(long double x);

// The a-th root of b, as the formula engine's "root": for whole a, b = 0 gives 0, an odd
// a takes negative b, an even a faults on negative b; otherwise 2^(log2 b / a).
long double real_root(long double a, long double b);

// x! for whole x >= 0, as a product in extended precision.
long double factorial(long double x);

// Combinations of n things taken m at a time: n! / (m! (n - m)!).
long double combinations(long double n, long double m);

}  // namespace kvtf
