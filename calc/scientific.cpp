// Trigonometric, hyperbolic, logarithmic and combinatorial functions of the keys. All
// arithmetic runs guarded; a result that is not finite counts as a fault as well.
#include "calc/scientific.h"

#include <cmath>

#include "engine/codegen/hyperbolic.h"
#include "platform/guarded_call.h"

namespace kvtf {
namespace {

// NaN and infinities are not whole.
bool is_whole(long double x) { return std::isfinite(x) && x == std::trunc(x); }

long double finite_or_fault(long double r) {
  // NaN faults as an invalid operation, an infinity as an overflow.
  if (!std::isfinite(r)) throw_fault(std::isnan(r) ? FaultKind::InvalidOperation : FaultKind::Overflow);
  return r;
}

// Runs f guarded and checks that its result is finite.
template <class F>
long double checked(F f) {
  return finite_or_fault(guarded(f));
}

// Values of magnitude below `limit` become 0.
long double zero_below(long double r, long double limit) { return std::fabs(r) < limit ? 0 : r; }

long double tangent_result(long double r) {
  // At an odd multiple of 90 degrees the rounded cosine is tiny, not zero, so a quotient beyond
  // 1e18 is taken as a pole.
  if (std::fabs(r) > 1e18L) throw_fault(FaultKind::Overflow);
  return zero_below(r, 1e-18L);
}

long double to_radians(long double x, AngleMode mode) {
  // Any mode other than Deg or Grad passes x through as radians.
  return mode == AngleMode::Deg ? DToR(x) : mode == AngleMode::Grad ? GToR(x) : x;
}

long double from_radians(long double r, AngleMode mode) {
  return mode == AngleMode::Deg ? RToD(r) : mode == AngleMode::Grad ? RToG(r) : r;
}

}  // namespace

AngleMode angle_mode(std::string_view name) {
  // Any other name gives radians.
  return name == "deg" ? AngleMode::Deg : name == "grad" ? AngleMode::Grad : AngleMode::Rad;
}

std::string_view angle_name(AngleMode mode) {
  return mode == AngleMode::Deg ? "deg" : mode == AngleMode::Grad ? "grad" : "rad";
}

AngleMode next_angle_mode(AngleMode mode) {
  return mode == AngleMode::Deg ? AngleMode::Rad : mode == AngleMode::Rad ? AngleMode::Grad : AngleMode::Deg;
}

long double convert_to_next(long double x, AngleMode mode) {
  // Grad goes to degrees: 100 grad gives 90.
  return mode == AngleMode::Deg ? DToR(x) : mode == AngleMode::Rad ? RToG(x) : checked([x] { return x * 90 / 100; });
}

long double DToR(long double x) { return checked([x] { return x * kPi / 180; }); }
long double GToR(long double x) { return checked([x] { return x * kPi / 200; }); }
long double RToD(long double x) { return checked([x] { return x * 180 / kPi; }); }
long double RToG(long double x) { return checked([x] { return x * 200 / kPi; }); }

// 90 degrees gives 100 in Grad.
long double ToDRG(long double degrees, AngleMode mode) {
  return mode == AngleMode::Rad ? DToR(degrees)
         : mode == AngleMode::Grad ? checked([degrees] { return degrees * 100 / 90; })
                                   : degrees;
}

long double ToDeg(long double x, AngleMode mode) {
  return mode == AngleMode::Rad ? RToD(x)
         : mode == AngleMode::Grad ? checked([x] { return x * 90 / 100; })
                                   : x;
}

long double sinus(long double x, AngleMode mode) {
  const long double r = to_radians(x, mode);
  // Rounding noise is shown as 0, as for sin 180 degrees.
  return zero_below(checked([r] { return std::sin(r); }), 1e-18L);
}

long double cosinus(long double x, AngleMode mode) {
  const long double r = to_radians(x, mode);
  return zero_below(checked([r] { return std::cos(r); }), 1e-18L);
}

long double Tang(long double x, AngleMode mode) {
  const long double r = to_radians(x, mode);
  return tangent_result(checked([r] { return std::sin(r) / std::cos(r); }));
}

long double CTang(long double x, AngleMode mode) {
  const long double r = to_radians(x, mode);
  return tangent_result(checked([r] { return std::cos(r) / std::sin(r); }));
}

long double ArcSinus(long double x, AngleMode mode) {
  const long double r = checked([x] { return std::asin(x); });
  // Tiny results become 0 before conversion into the mode.
  return std::fabs(r) < 1e-19L ? 0 : from_radians(r, mode);
}

long double ArcCosinus(long double x, AngleMode mode) {
  const long double r = checked([x] { return std::acos(x); });
  return std::fabs(r) < 1e-19L ? 0 : from_radians(r, mode);
}

long double ArcTang(long double x, AngleMode mode) {
  return from_radians(checked([x] { return std::atan(x); }), mode);
}

long double ArcCTang(long double x, AngleMode mode) {
  // Results lie in (0, pi): ArcCTang(0) is pi/2, 90 in Deg.
  return from_radians(checked([x] { return kPi / 2 - std::atan(x); }), mode);
}

// The keys and formulas share one implementation: the engine's run-time routines.
long double sh(long double x) { return checked([x] { return engine::routine_sinh(x); }); }
long double ch(long double x) { return checked([x] { return engine::routine_cosh(x); }); }
long double th(long double x) { return checked([x] { return engine::routine_tanh(x); }); }
long double cth(long double x) { return checked([x] { return engine::routine_cotanh(x); }); }
long double arcsh(long double x) { return checked([x] { return engine::routine_arcsinh(x); }); }
long double arcch(long double x) { return checked([x] { return engine::routine_arccosh(x); }); }
long double arcth(long double x) { return checked([x] { return engine::routine_arctanh(x); }); }
long double arccth(long double x) { return checked([x] { return engine::routine_arccotanh(x); }); }

long double LogN(long double a, long double b) {
  // Base 1 divides by log2(1) = 0: an infinity faults as overflow, and b = 1 gives 0/0, an invalid
  // operation.
  return checked([a, b] { return std::log2(b) / std::log2(a); });
}
// The base e is itself computed as exponent(1).
long double Lne(long double x) { return LogN(exponent(1), x); }
long double exponent(long double x) {
  return checked([x] { return std::exp(x); });
}
long double lg(long double x) {
  return checked([x] { return std::log10(x); });
}
long double Qroot(long double x) {
  return checked([x] { return std::sqrt(x); });
}
long double Quad(long double x) {
  return checked([x] { return x * x; });
}
long double reciprocal(long double x) {
  return checked([x] { return 1 / x; });
}

long double real_root(long double a, long double b) {
  return checked([a, b]() -> long double {
    if (is_whole(a)) {
      // Returns 0 before any logarithm of 0 is taken.
      if (b == 0) return 0;
      if (b < 0) {
        if (std::fmod(a, 2.0L) == 0) throw_fault(FaultKind::InvalidOperation);
        // Odd a: real_root(3, -8) is -2^(3/3) = -2.
        return -std::exp2(std::log2(-b) / a);
      }
    }
    // real_root(2, 9) is 2^(log2 9 / 2) = 3; a non-whole a with negative b gives NaN and faults.
    return std::exp2(std::log2(b) / a);
  });
}

long double factorial(long double x) {
  // Faults before the loop starts.
  if (!is_whole(x) || x < 0) throw_fault(FaultKind::InvalidOperation);
  // The product stops at the first overflow, so a huge argument faults at once.
  return checked([x]() -> long double {
    long double p = 1;
    // 0! and 1! skip the loop and give 1; 5! is 2 * 3 * 4 * 5 = 120.
    for (long double i = 2; i <= x && std::isfinite(p); ++i) p *= i;
    return p;
  });
}

long double combinations(long double n, long double m) {
  if (!is_whole(n) || !is_whole(m) || n < 0 || m < 0 || m > n)
    throw_fault(FaultKind::InvalidOperation);
  // C(5, 2) is 120 / (2 * 6) = 10; each factorial must stay finite, or the call faults even when
  // the quotient would fit.
  return checked([n, m] { return factorial(n) / (factorial(m) * factorial(n - m)); });
}

}  // namespace kvtf
