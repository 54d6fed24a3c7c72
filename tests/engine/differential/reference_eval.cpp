// The value of a formula tree at one point, computed in long double with libm, never with
// the engine, together with a first-order bound of the error that either evaluation can
// make. Points where the value is undefined, where the engine's integer arithmetic would
// leave 32 bits, or where a value lies too close to an edge (a branch, a discontinuity, a
// domain boundary) for its error bound are rejected.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "tests/engine/differential/formula_tree.h"

namespace kvtf::engine::differential {
namespace {

constexpr L kBig = 1e150L;
constexpr L kTiny = 1e-150L;
constexpr L kExactLimit = 9007199254740992.0L;  // 2^53: integers exact in every slot format
constexpr L kInt32Limit = 2147483648.0L;
constexpr L kHalfPi = 1.57079632679489661923132169163975144L;
constexpr L kLn2 = 0.693147180559945309417232121458176568L;
constexpr L kLn10 = 2.30258509299404568401799145468436421L;

std::vector<Node>& bodies() {
  static std::vector<Node> b;
  return b;
}

bool integral(L v) { return std::isfinite(v) && v == std::trunc(v); }

bool exact_integer(const Value& a) { return a.e == 0 && integral(a.v) && std::fabs(a.v) < kExactLimit; }

// The factorials the engine keeps: entry i is entry i-1 times i in extended precision.
const std::vector<L>& factorials() {
  static const std::vector<L> table = [] {
    std::vector<L> t(1755);
    t[0] = 1;
    for (int i = 1; i < 1755; ++i) t[i] = t[i - 1] * i;
    return t;
  }();
  return table;
}

// Chains that the engine's integer short forms may compute in 32-bit arithmetic: integer
// variables and numbers only (numbers fold into coefficients, which may come out integral
// even when a factor is not, as 12*41.5*n).
bool integer_typed(const Node& n) {
  switch (n.op) {
    case Op::Var: return kVariables[n.id].integer;
    case Op::Param: return n.id == 3;  // ud
    case Op::Number: case Op::Constant: return true;
    case Op::Neg: return integer_typed(n.kids[0]);
    case Op::Add:
    case Op::Mul:
      for (const Node& k : n.kids)
        if (!integer_typed(k)) return false;
      return true;
    default: return false;
  }
}

class Evaluator {
 public:
  Evaluator(const Point& p, const Precision& u) : p_(p), u_(u) {}
  Reject reason = Reject::None;

  std::optional<Value> eval(const Node& n) {
    std::optional<Value> r = compute(n);
    if (!r) return r;
    if (!std::isfinite(r->v)) return fail(Reject::Domain);
    const L a = std::fabs(r->v);
    // A bound this wide no longer follows from derivatives at a few points.
    if (!std::isfinite(r->e) || r->e > 1e-4L * std::max<L>(1, a)) return fail(Reject::Conditioning);
    if (a > kBig || (a != 0 && a < kTiny)) return fail(Reject::Range);
    // A value stored in a 64-bit slot is rounded there.
    if (u_.rounding_slots && r->v != static_cast<L>(static_cast<double>(r->v))) r->e += a * 0x1p-53L;
    return r;
  }

 private:
  std::nullopt_t fail(Reject r) {
    if (reason == Reject::None) reason = r;
    return std::nullopt;
  }

  // Exact when the value is an integer that every format holds, else `e`.
  static Value exact_or(L v, L e, bool operands_exact) {
    if (operands_exact && integral(v) && std::fabs(v) < kExactLimit) return {v, 0};
    return {v, e};
  }

  // A function of one argument: its error is the propagated argument error (with the
  // derivative taken at the worst point of the argument's interval), a relative
  // perturbation of the argument and of the result by the function's own error, and an
  // absolute term for the engine's algorithm where it cancels.
  template <class F, class D>
  std::optional<Value> unary(const Value& a, F f, D df, L extra = 0) {
    const L v = f(a.v);
    const L w = a.e + std::fabs(a.v) * u_.fn;
    L slope = std::fabs(df(a.v));
    if (w > 0) {
      for (L t : {a.v - kMargin * w, a.v + kMargin * w}) {
        const L s = std::fabs(df(t));
        if (std::isfinite(s)) slope = std::max(slope, s);
      }
    }
    const L e = (w > 0 ? slope * w : 0) + std::fabs(v) * u_.fn + extra * u_.fn;
    return Value{v, e};
  }

  // True when the argument keeps a margin from an edge at `edge`.
  static bool clear_of(const Value& a, L edge) { return std::fabs(a.v - edge) > kMargin * a.e; }

  std::optional<Value> compute(const Node& n) {
    switch (n.op) {
      case Op::Number: {
        const L v = n.value;
        const bool held = v == static_cast<L>(static_cast<double>(v));
        return Value{v, held ? 0 : std::fabs(v) * u_.op};
      }
      case Op::Constant: return Value{kConstantValue, kConstantValue * u_.op};
      case Op::Var: return Value{p_.scalar(n.id), 0};
      case Op::Param: return params_[n.id];
      case Op::Element: {
        const auto i = eval(n.kids[0]);
        if (!i) return i;
        if (!exact_integer(*i) || i->v < 0 || i->v >= kArrays[n.id].length) return fail(Reject::Domain);
        return Value{p_.element(n.id, static_cast<int>(i->v)), 0};
      }
      case Op::Neg: {
        auto a = eval(n.kids[0]);
        if (a) a->v = -a->v;
        return a;
      }
      case Op::Add: return add(n);
      case Op::Mul: return mul(n);
      case Op::Func: {
        const auto a = eval(n.kids[0]);
        if (!a) return a;
        return func(n.id, *a);
      }
      case Op::Logn: return logn(n);
      case Op::Power: return power(n);
      case Op::Root: return root(n);
      case Op::Fact: {
        const auto a = eval(n.kids[0]);
        if (!a) return a;
        if (!exact_integer(*a) || a->v < 0 || a->v > 1754) return fail(Reject::Domain);
        const int i = static_cast<int>(a->v);
        const L v = factorials()[i];
        return exact_or(v, std::fabs(v) * (u_.op + i * 0x1p-63L), i <= 25);
      }
      case Op::Aggregate: return aggregate(n);
      case Op::If: return conditional(n);
      case Op::Call: return call(n);
    }
    return fail(Reject::Undefined);
  }

  std::optional<Value> add(const Node& n) {
    L v = 0, e = 0, magnitude = 0;
    bool exact = true;
    for (size_t i = 0; i < n.kids.size(); ++i) {
      const auto a = eval(n.kids[i]);
      if (!a) return a;
      v = n.signs[i] > 0 ? v + a->v : v - a->v;
      e += a->e;
      magnitude += std::fabs(a->v);
      exact = exact && a->e == 0;
    }
    if (integer_typed(n) && magnitude >= kInt32Limit) return fail(Reject::IntegerRange);
    return exact_or(v, e + magnitude * u_.op * static_cast<L>(n.kids.size()), exact && magnitude < kExactLimit);
  }

  std::optional<Value> mul(const Node& n) {
    std::vector<Value> vals;
    for (const Node& k : n.kids) {
      const auto a = eval(k);
      if (!a) return a;
      vals.push_back(*a);
    }
    L v = 1, magnitude = 1;
    bool exact = true;
    for (size_t i = 0; i < vals.size(); ++i) {
      if (n.signs[i] < 0) {
        if (vals[i].v == 0 || !clear_of(vals[i], 0)) return fail(Reject::Edge);
        v /= vals[i].v;
      } else {
        v *= vals[i].v;
      }
      magnitude *= std::max<L>(1, std::fabs(vals[i].v));
      // Divisors fold into a coefficient or merge into one divisor: no longer exact.
      exact = exact && vals[i].e == 0 && n.signs[i] > 0;
      if (std::fabs(v) > kBig) return fail(Reject::Range);
    }
    if (integer_typed(n) && magnitude >= kInt32Limit) return fail(Reject::IntegerRange);
    L e = 0;
    for (size_t i = 0; i < vals.size(); ++i) {
      if (vals[i].e == 0) continue;
      const L a = std::fabs(vals[i].v);
      if (n.signs[i] < 0) {
        const L low = a - kMargin * vals[i].e;
        e += vals[i].e * std::fabs(v) * a / (low * low);
      } else if (a != 0) {
        e += vals[i].e * std::fabs(v) / a;
      } else {
        L others = 1;
        for (size_t j = 0; j < vals.size(); ++j)
          if (j != i) others = n.signs[j] < 0 ? others / std::fabs(vals[j].v) : others * std::fabs(vals[j].v);
        e += vals[i].e * others;
      }
    }
    return exact_or(v, e + std::fabs(v) * u_.op * static_cast<L>(vals.size()), exact && magnitude < kExactLimit);
  }

  std::optional<Value> func(int id, const Value& a) {
    const L x = a.v;
    switch (id) {
      case kSqr:
        return exact_or(x * x, unary(a, [](L t) { return t * t; }, [](L t) { return 2 * t; })->e, a.e == 0);
      case kSqrt: {
        if (x < 0 || (a.e > 0 && !clear_of(a, 0))) return fail(Reject::Domain);
        if (a.e == 0 && x == 0) return Value{0, 0};
        const auto r = unary(a, [](L t) { return std::sqrt(t); }, [](L t) { return 0.5L / std::sqrt(t); });
        return exact_or(r->v, r->e, a.e == 0);
      }
      case kLn: case kLog2: case kLog10: {
        if (x <= 0 || !clear_of(a, 0)) return fail(Reject::Domain);
        const L scale = id == kLn ? 1 : id == kLog2 ? kLn2 : kLn10;
        return unary(a, [scale](L t) { return id_log(t, scale); }, [scale](L t) { return 1 / (t * scale); });
      }
      case kExp:
        if (x > 340 || x < -340) return fail(Reject::Range);
        return unary(a, [](L t) { return std::exp(t); }, [](L t) { return std::exp(t); });
      case kSin: case kCos: {
        if (std::fabs(x) > 1e15L) return fail(Reject::Range);
        const bool s = id == kSin;
        return unary(a, [s](L t) { return s ? std::sin(t) : std::cos(t); },
                     [s](L t) { return s ? std::cos(t) : std::sin(t); }, 1 + std::fabs(x));
      }
      case kTan: case kCotan: {
        if (std::fabs(x) > 1e15L) return fail(Reject::Range);
        const bool t = id == kTan;
        // The pole must stay outside the argument's interval.
        const L w = kMargin * (a.e + (1 + std::fabs(x)) * u_.fn);
        const auto pole = [t](L v) { return t ? std::cos(v) : std::sin(v); };
        const L lo = pole(x - w), mid = pole(x), hi = pole(x + w);
        if (mid == 0 || (lo < 0) != (mid < 0) || (hi < 0) != (mid < 0)) return fail(Reject::Edge);
        const auto df = [t](L v) { const L q = t ? std::tan(v) : 1 / std::tan(v); return 1 + q * q; };
        const L slope = std::max({df(x), df(x - w), df(x + w)});
        return unary(a, [t](L v) { return t ? std::tan(v) : 1 / std::tan(v); }, df, (1 + std::fabs(x)) * slope);
      }
      case kArcsin: case kArccos: {
        if (std::fabs(x) > 1 || (a.e > 0 && !clear_of(Value{std::fabs(x), a.e}, 1))) return fail(Reject::Domain);
        const bool s = id == kArcsin;
        return unary(a, [s](L t) { return s ? std::asin(t) : std::acos(t); },
                     [](L t) { return 1 / std::sqrt(1 - t * t); }, 2);
      }
      case kArctan:
        return unary(a, [](L t) { return std::atan(t); }, [](L t) { return 1 / (1 + t * t); });
      case kArccotan:
        return unary(a, [](L t) { return kHalfPi - std::atan(t); }, [](L t) { return 1 / (1 + t * t); }, 2);
      // The routines form e^|x| - 1 and ln(1 + u) without cancelling (and tanh and cotanh
      // saturate instead of overflowing), so each is within a few ulps of its value
      // wherever the argument's own error allows; shared values add a few more.
      case kSinh:
        if (std::fabs(x) > 340) return fail(Reject::Range);
        return unary(a, [](L t) { return std::sinh(t); }, [](L t) { return std::cosh(t); }, 4 * std::fabs(std::sinh(x)));
      case kCosh:
        if (std::fabs(x) > 340) return fail(Reject::Range);
        return unary(a, [](L t) { return std::cosh(t); }, [](L t) { return std::sinh(t); }, 4 * std::cosh(x));
      case kTanh:
        return unary(a, [](L t) { return std::tanh(t); }, [](L t) { const L c = std::tanh(t); return 1 - c * c; },
                     4 * std::fabs(std::tanh(x)));
      case kCotanh: {
        if (x == 0 || !clear_of(a, 0)) return fail(Reject::Domain);
        const L v = 1 / std::tanh(x);
        return unary(a, [](L t) { return 1 / std::tanh(t); },
                     [](L t) { const L s = std::sinh(t); return 1 / (s * s); }, 4 * std::fabs(v));
      }
      case kArcsinh:
        return unary(a, [](L t) { return std::asinh(t); }, [](L t) { return 1 / std::sqrt(t * t + 1); },
                     4 * std::fabs(std::asinh(x)));
      case kArccosh: {
        if (x < 1 || (a.e > 0 && !clear_of(a, 1))) return fail(Reject::Domain);
        return unary(a, [](L t) { return std::acosh(t); }, [](L t) { return 1 / std::sqrt(t * t - 1); },
                     4 * std::acosh(x));
      }
      case kArctanh:
        if (std::fabs(x) >= 1 || !clear_of(Value{std::fabs(x), a.e}, 1)) return fail(Reject::Domain);
        return unary(a, [](L t) { return std::atanh(t); }, [](L t) { return 1 / (1 - t * t); },
                     4 * std::fabs(std::atanh(x)));
      case kArccotanh:
        if (std::fabs(x) <= 1 || !clear_of(Value{std::fabs(x), a.e}, 1)) return fail(Reject::Domain);
        return unary(a, [](L t) { return std::atanh(1 / t); }, [](L t) { return 1 / std::fabs(t * t - 1); },
                     4 * std::fabs(std::atanh(1 / x)));
      case kAbs: return Value{std::fabs(x), a.e};
      case kTrunc: case kFrac: {
        if (a.e > 0) {
          const L r = std::fabs(x - std::round(x));
          if (r <= kMargin * a.e) return fail(Reject::Edge);
        }
        if (id == kTrunc) return Value{std::trunc(x), 0};
        return Value{x - std::trunc(x), a.e};
      }
      case kSign:
        if (a.e > 0 && !clear_of(a, 0)) return fail(Reject::Edge);
        return Value{static_cast<L>(x > 0 ? 1 : x < 0 ? -1 : 0), 0};
    }
    return fail(Reject::Undefined);
  }

  static L id_log(L t, L scale) { return scale == 1 ? std::log(t) : scale == kLn2 ? std::log2(t) : std::log10(t); }

  std::optional<Value> logn(const Node& n) {
    const auto b = eval(n.kids[0]);
    if (!b) return b;
    const auto a = eval(n.kids[1]);
    if (!a) return a;
    if (b->v <= 0 || a->v <= 0 || !clear_of(*b, 0) || !clear_of(*a, 0)) return fail(Reject::Domain);
    const L lb = std::log(b->v);
    if (std::fabs(lb) <= kMargin * (b->e / b->v + 4 * u_.fn)) return fail(Reject::Edge);
    const L la = std::log(a->v);
    const L v = la / lb;
    const L da = 1 / (a->v * std::fabs(lb));
    const L db = std::fabs(v) / (b->v * std::fabs(lb));
    const L e = da * (a->e + a->v * u_.fn) + db * (b->e + b->v * u_.fn) + 2 * std::fabs(v) * u_.fn;
    return Value{v, e};
  }

  std::optional<Value> power(const Node& n) {
    const auto b = eval(n.kids[0]);
    if (!b) return b;
    const auto y = eval(n.kids[1]);
    if (!y) return y;
    const L x = b->v;
    // Integer powers form |x|^|k| before any reciprocal, so both sides must stay in range.
    if (x != 0 && std::fabs(y->v * std::log10(std::fabs(x))) > 150) return fail(Reject::Range);
    if (exact_integer(*y) || (y->e == 0 && integral(y->v))) {
      const L k = y->v;
      if (std::fabs(k) >= kInt32Limit) return fail(Reject::Range);
      if (k < 0 && (x == 0 || !clear_of(*b, 0))) return fail(Reject::Domain);
      const L v = std::pow(x, k);
      if (!std::isfinite(v) || std::fabs(v) > kBig) return fail(Reject::Range);
      L slope = std::fabs(k * std::pow(x, k - 1));
      if (b->e > 0)
        for (L t : {x - kMargin * b->e, x + kMargin * b->e}) slope = std::max(slope, std::fabs(k * std::pow(t, k - 1)));
      if (k == 0) slope = 0;
      const L e = slope * (b->e + std::fabs(x) * u_.fn) +
                  std::fabs(v) * u_.fn * (2 * std::log2(std::fabs(k) + 1) + 2);
      return exact_or(v, e, b->e == 0 && k >= 0 && integral(x));
    }
    if (std::fabs(y->v) > 1e9L) return fail(Reject::Range);
    if (x == 0 && b->e == 0) {
      // An integral exponent within its error could still pick the integer power.
      if (y->e > 0 && std::fabs(y->v - std::round(y->v)) <= kMargin * y->e) return fail(Reject::Edge);
      return Value{0, 0};
    }
    if (x <= 0 || !clear_of(*b, 0)) return fail(Reject::Domain);
    const L v = std::pow(x, y->v);
    const L lx = std::log(x);
    L slope = std::fabs(y->v * v / x);
    if (b->e > 0)
      for (L t : {x - kMargin * b->e, x + kMargin * b->e})
        slope = std::max(slope, std::fabs(y->v * std::pow(t, y->v - 1)));
    const L dy = std::fabs(v * lx);
    const L e = slope * (b->e + x * u_.fn) + dy * (y->e + std::fabs(y->v) * u_.fn) + std::fabs(v) * u_.fn * 2;
    return Value{v, e};
  }

  std::optional<Value> root(const Node& n) {
    const auto b = eval(n.kids[0]);
    if (!b) return b;
    const auto d = eval(n.kids[1]);
    if (!d) return d;
    const L x = b->v;
    const bool integer_degree = d->e == 0 && integral(d->v);
    if (integer_degree) {
      const L k = d->v;
      if (k == 0 || std::fabs(k) >= kInt32Limit) return fail(Reject::Domain);
      if (x == 0 && b->e == 0) return Value{0, 0};
      if (x == 0 || !clear_of(*b, 0)) return fail(Reject::Edge);
      const bool odd = std::fmod(std::fabs(k), 2) == 1;
      if (x < 0 && !odd) return fail(Reject::Domain);
      const L v = x < 0 ? -std::pow(-x, 1 / k) : std::pow(x, 1 / k);
      L slope = std::fabs(v / (k * x));
      if (b->e > 0)
        for (L t : {x - kMargin * b->e, x + kMargin * b->e}) slope = std::max(slope, std::fabs(v / (k * t)) * 2);
      const L e = slope * (b->e + std::fabs(x) * u_.fn) + std::fabs(v) * u_.fn * (2 + 2 * std::fabs(std::log(std::fabs(x)) / k));
      return Value{v, e};
    }
    // The routine tests the degree for an integer with a 32-bit store, which faults beyond.
    if (std::fabs(d->v) > 1e9L) return fail(Reject::Range);
    if (d->v == 0 || !clear_of(*d, 0)) return fail(Reject::Edge);
    if (x <= 0 || !clear_of(*b, 0)) return fail(Reject::Domain);
    const L v = std::pow(x, 1 / d->v);
    const L lx = std::log(x);
    L slope = std::fabs(v / (d->v * x));
    if (b->e > 0)
      for (L t : {x - kMargin * b->e, x + kMargin * b->e}) slope = std::max(slope, std::fabs(v / (d->v * t)) * 2);
    const L dd = std::fabs(v * lx / (d->v * d->v));
    const L e = slope * (b->e + x * u_.fn) + dd * (d->e + std::fabs(d->v) * u_.fn) +
                std::fabs(v) * u_.fn * (2 + 2 * std::fabs(lx / d->v));
    return Value{v, e};
  }

  std::optional<Value> aggregate(const Node& n) {
    std::vector<Value> vals;
    if (n.array >= 0) {
      for (int i = 0; i < kArrays[n.array].length; ++i) vals.push_back({p_.element(n.array, i), 0});
    } else {
      for (const Node& k : n.kids) {
        const auto a = eval(k);
        if (!a) return a;
        vals.push_back(*a);
      }
    }
    if (vals.empty()) return fail(Reject::Undefined);
    const L count = static_cast<L>(vals.size());
    bool exact = true;
    L sum = 0, sum_e = 0, magnitude = 0, sumq = 0, sumq_e = 0, prod = 1;
    for (const Value& a : vals) {
      exact = exact && a.e == 0;
      sum += a.v;
      sum_e += a.e;
      magnitude += std::fabs(a.v);
      sumq += a.v * a.v;
      sumq_e += 2 * std::fabs(a.v) * a.e + a.e * a.e;
      prod *= a.v;
    }
    sum_e += magnitude * u_.op * count;
    sumq_e += sumq * u_.op * (count + 1);
    switch (n.id) {
      case kSum: return exact_or(sum, sum_e, exact && magnitude < kExactLimit);
      case kSumq: return exact_or(sumq, sumq_e, exact);
      case kAvr: return Value{sum / count, sum_e / count + std::fabs(sum / count) * u_.op};
      case kLen: return Value{count, 0};
      case kMax: case kMin: {
        Value best = vals[0];
        L e = 0;
        for (const Value& a : vals) {
          if (n.id == kMax ? a.v > best.v : a.v < best.v) best = a;
          e = std::max(e, a.e);
        }
        return Value{best.v, e};
      }
      case kNorm: {
        const L v = std::sqrt(sumq);
        if (v == 0) return Value{0, std::sqrt(sumq_e)};
        return exact_or(v, sumq_e / (2 * v) + v * u_.fn, exact);
      }
      case kProd: {
        if (std::fabs(prod) > kBig) return fail(Reject::Range);
        L e = 0;
        for (size_t i = 0; i < vals.size(); ++i) {
          if (vals[i].e == 0) continue;
          L others = 1;
          for (size_t j = 0; j < vals.size(); ++j)
            if (j != i) others *= std::fabs(vals[j].v);
          e += vals[i].e * others;
        }
        return exact_or(prod, e + std::fabs(prod) * u_.op * count, exact);
      }
    }
    return fail(Reject::Undefined);
  }

  std::optional<Value> conditional(const Node& n) {
    const auto l = eval(n.kids[0]);
    if (!l) return l;
    const auto r = eval(n.kids[1]);
    if (!r) return r;
    const L tol = kMargin * (l->e + r->e);
    if (tol > 0 && std::fabs(l->v - r->v) <= tol) return fail(Reject::Edge);
    bool holds = false;
    switch (n.id) {
      case kGe: case kGeAlt: holds = l->v >= r->v; break;
      case kLe: case kLeAlt: holds = l->v <= r->v; break;
      case kNe: holds = l->v != r->v; break;
      case kEq: holds = l->v == r->v; break;
      case kGt: holds = l->v > r->v; break;
      case kLt: holds = l->v < r->v; break;
    }
    if (n.kids.size() == 2) return Value{holds ? 1.0L : 0.0L, 0};
    if (holds) return eval(n.kids[2]);
    if (n.kids.size() == 3) return Value{0, 0};
    return eval(n.kids[3]);
  }

  std::optional<Value> call(const Node& n) {
    const UserFunctionInfo& f = kUserFunctions[n.id];
    std::array<Value, 2> args;
    for (size_t i = 0; i < 2; ++i) {
      const auto a = eval(n.kids[i]);
      if (!a) return a;
      // An integer parameter cell receives the argument converted to a 32-bit integer.
      if (f.types[i] == 27 && (!exact_integer(*a) || std::fabs(a->v) >= kInt32Limit)) return fail(Reject::Domain);
      args[i] = *a;
    }
    const auto saved = params_;
    params_[2 * n.id] = args[0];
    params_[2 * n.id + 1] = args[1];
    const auto v = eval(bodies().at(n.id));
    params_ = saved;
    return v;
  }

  const Point& p_;
  const Precision& u_;
  std::array<Value, 4> params_{};
};

// Numbers, the named constant and chains of them: what the front end folds while compiling.
bool foldable(const Node& n) {
  if (n.op == Op::Number || n.op == Op::Constant) return true;
  if (n.op != Op::Neg && n.op != Op::Add && n.op != Op::Mul) return false;
  for (const Node& k : n.kids)
    if (!foldable(k)) return false;
  return true;
}

// The short forms' reading of a divisor as c + sum of a_i * variable_i: numbers, the
// constant and variables, in terms that are single atoms or products of atoms with at most
// one variable. Empty for anything else.
struct Linear {
  L c = 0, scale = 0;  // scale: the sum of the magnitudes, to judge a cancelled coefficient
  std::map<int, L> real, integer;
};

bool atom(const Node& n) { return n.op == Op::Number || n.op == Op::Constant || n.op == Op::Var; }

bool add_term(const Node& n, L sign, Linear& f) {
  if (n.op == Op::Neg) return add_term(n.kids[0], -sign, f);
  L coef = sign;
  int var = -1;
  auto factor = [&](const Node& k, bool divisor) {
    if (k.op == Op::Var) {
      if (var >= 0 || divisor) return false;
      var = k.id;
      return true;
    }
    const L v = k.op == Op::Constant ? kConstantValue : k.value;
    coef = divisor ? coef / v : coef * v;
    return true;
  };
  if (atom(n)) {
    if (!factor(n, false)) return false;
  } else if (n.op == Op::Mul) {
    for (size_t i = 0; i < n.kids.size(); ++i) {
      const Node& k = i == 0 && n.kids[0].op == Op::Neg ? n.kids[0].kids[0] : n.kids[i];
      if (!atom(k) || !factor(k, n.signs[i] < 0)) return false;
      if (i == 0 && n.kids[0].op == Op::Neg) coef = -coef;
    }
  } else {
    return false;
  }
  if (var < 0)
    f.c += coef;
  else
    (kVariables[var].integer ? f.integer : f.real)[var] += coef;
  f.scale += std::fabs(coef);
  return true;
}

std::optional<Linear> linear(const Node& n) {
  Linear f;
  const Node& t = n.op == Op::Neg ? n.kids[0] : n;
  if (t.op == Op::Add) {
    for (size_t i = 0; i < t.kids.size(); ++i)
      if (!add_term(t.kids[i], t.signs[i], f)) return std::nullopt;
  } else if (!add_term(t, 1, f)) {
    return std::nullopt;
  }
  return f;
}

// A divisor that the front end reads as the constant zero: a folded constant, or one real
// variable whose coefficients cancel (d-d). Dividing by it faults while the chain is
// folded, even in a branch that a run would skip.
bool has_zero_constant_divisor(const Node& n, const Precision& precision) {
  if (n.op == Op::Mul) {
    for (size_t i = 1; i < n.kids.size(); ++i) {
      if (n.signs[i] > 0) continue;
      if (foldable(n.kids[i])) {
        const Point none;
        Evaluator ev(none, precision);
        const auto v = ev.eval(n.kids[i]);
        if (!v || std::fabs(v->v) <= kMargin * v->e || v->v == 0) return true;
      }
      if (const auto f = linear(n.kids[i]); f && f->real.size() == 1 && f->integer.empty()) {
        const L cancelled = 1e-15L * f->scale;
        if (std::fabs(f->real.begin()->second) <= cancelled && std::fabs(f->c) <= cancelled) return true;
      }
    }
  }
  for (const Node& k : n.kids)
    if (has_zero_constant_divisor(k, precision)) return true;
  return false;
}

}  // namespace

const char* reject_name(Reject r) {
  switch (r) {
    case Reject::None: return "none";
    case Reject::Domain: return "domain";
    case Reject::Edge: return "edge";
    case Reject::Range: return "range";
    case Reject::IntegerRange: return "integer range";
    case Reject::Conditioning: return "conditioning";
    case Reject::Undefined: return "undefined";
  }
  return "?";
}

void set_user_bodies(const std::vector<Node>& b) { bodies() = b; }

Reference evaluate(const Node& formula, const Point& point, const Precision& precision) {
  Reference r;
  if (has_zero_constant_divisor(formula, precision)) {
    r.reason = Reject::Domain;
    return r;
  }
  Evaluator ev(point, precision);
  r.value = ev.eval(formula);
  r.reason = ev.reason;
  if (r.value) {
    // Keep only comparisons that say something: a bound far below the value, or tiny.
    const L e = r.value->e, a = std::fabs(r.value->v);
    if (e > 1e-6L * a && e > 1e-12L) {
      r.value.reset();
      r.reason = Reject::Conditioning;
    }
  }
  return r;
}

}  // namespace kvtf::engine::differential
