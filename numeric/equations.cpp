// Initial-value problems of ordinary differential equations with a fixed step: one
// first-order equation, one equation of order q written as q first-order components, and a
// system of p equations. In: the right-hand sides as compiled formulas, the cells they
// read, x0, x_end, the initial values and parameter 102 (the step h0); out: the values at
// x_end.
//
// Contract (math_lib.h): runs inside the caller's guarded call, so nothing here allocates or
// has a destructor across an evaluation (the work arrays are fixed, kMaxEquationOrder long);
// a fault of a formula ends the method at once and the caller restores the cells. On a
// return and on a stop the cells hold their values from entry. The stop token is tested
// after every step.
//
// Steps: N = trunc(|x_end - x0| / h0) steps of h = (x_end - x0)/N (negative backwards); no
// step when the distance is shorter than h0. One step from (x, u), England's form of the
// fourth-order Runge-Kutta method, F the vector of derivatives:
//   k1 = h F(x, u)
//   k2 = h F(x + h/2, u + k1/2)
//   k3 = h F(x + h/2, u + (k1 + k2)/4)
//   k4 = h F(x + h, u - k2 + 2 k3)
//   u <- u + (k1 + 4 k3 + k4)/6,  x <- x + h
// Each stage writes x and every component into their cells before any formula is called.
// For an equation of order q, component i < q-1 has the derivative u[i+1] of the same stage
// and the last one the formula; for a system component i has formula i.
#include <stdexcept>

#include "numeric/method_support.h"

namespace kvtf {

namespace {

using numeric::report_progress;
using numeric::restoring;
using numeric::SavedCell;
using numeric::store_packed;

constexpr int kMax = kMaxEquationOrder;

// The step count, refused beyond kMaxEquationSteps before anything is evaluated.
int64_t equation_steps(long double x0, long double x_end) {
  const long double steps = std::trunc(std::fabs(x_end - x0) / TMathLib::Parameter(MathParam::EquationStep));
  if (!(steps <= static_cast<long double>(kMaxEquationSteps))) throw std::length_error("equation steps");
  return static_cast<int64_t>(steps);
}

// The bytes of up to kMax packed cells; trivially destructible, so it may live across an
// evaluation.
class SavedPacked {
 public:
  explicit SavedPacked(std::span<Extended10> cells) : cells_(cells) {
    std::memcpy(bytes_, cells.data(), cells.size_bytes());
  }
  void restore() const { std::memcpy(cells_.data(), bytes_, cells_.size_bytes()); }

 private:
  std::span<Extended10> cells_;
  Extended10 bytes_[kMax];
};

inline void stop_point(const std::stop_token& stop) {
  if (stop.stop_requested()) throw ETaskStopped();
}

// N England steps of p components from (x0, u); rates(x, v, d) writes the cells for the
// point (x, v) and puts the derivatives there into d.
template <class Rates>
void england(int p, long double* u, long double x0, long double h, int64_t n, const std::stop_token& stop,
             Rates rates) {
  long double k1[kMax], k2[kMax], k3[kMax], k4[kMax], v[kMax];
  const long double half = h / 2;
  const double scale = 100.0 / static_cast<double>(n);
  long double x = x0;
  for (int64_t t = 1; t <= n; ++t) {
    rates(x, u, k1);
    for (int i = 0; i < p; ++i) {
      k1[i] *= h;
      v[i] = u[i] + k1[i] / 2;
    }
    rates(x + half, v, k2);
    for (int i = 0; i < p; ++i) {
      k2[i] *= h;
      v[i] = u[i] + (k1[i] + k2[i]) / 4;
    }
    rates(x + half, v, k3);
    for (int i = 0; i < p; ++i) {
      k3[i] *= h;
      v[i] = u[i] - k2[i] + 2 * k3[i];
    }
    rates(x + h, v, k4);
    for (int i = 0; i < p; ++i) {
      k4[i] *= h;
      u[i] += (k1[i] + 4 * k3[i] + k4[i]) / 6;
    }
    x += h;
    stop_point(stop);
    report_progress(static_cast<double>(t) * scale);
  }
}

}  // namespace

// The scalar case written out: no component loops around the four calls.
long double TMathLib::SolveODE1(Formula f, long double* x, long double* y, long double x_end,
                                long double y0, long double x0) {
  const SavedCell<long double> saved_x(x), saved_y(y);
  report_progress(0);
  const int64_t n = equation_steps(x0, x_end);
  if (n == 0) return y0;
  const long double h = (x_end - x0) / static_cast<long double>(n);
  const long double half = h / 2;
  const double scale = 100.0 / static_cast<double>(n);
  return restoring(
      [&] {
        long double at = x0, u = y0;
        for (int64_t t = 1; t <= n; ++t) {
          *x = at;
          *y = u;
          const long double k1 = h * f();
          *x = at + half;
          *y = u + k1 / 2;
          const long double k2 = h * f();
          *x = at + half;
          *y = u + (k1 + k2) / 4;
          const long double k3 = h * f();
          *x = at + h;
          *y = u - k2 + 2 * k3;
          const long double k4 = h * f();
          u += (k1 + 4 * k3 + k4) / 6;
          at += h;
          stop_point(stop_);
          report_progress(static_cast<double>(t) * scale);
        }
        return u;
      },
      saved_x, saved_y);
}

long double TMathLib::SolveODEN(Formula f, long double* x, long double* y, std::span<Extended10> derivatives,
                                long double x_end, long double x0, std::span<const long double> initial) {
  const std::size_t q = initial.size();
  if (q < 1 || q > kMax || derivatives.size() + 1 != q) throw std::length_error("equation order");
  const SavedCell<long double> saved_x(x), saved_y(y);
  const SavedPacked saved_d(derivatives);
  report_progress(0);
  const int64_t n = equation_steps(x0, x_end);
  if (n == 0) return initial[0];
  const long double h = (x_end - x0) / static_cast<long double>(n);
  const int last = static_cast<int>(q) - 1;
  return restoring(
      [&] {
        long double u[kMax];
        for (std::size_t i = 0; i < q; ++i) u[i] = initial[i];
        england(static_cast<int>(q), u, x0, h, n, stop_, [&](long double at, const long double* v, long double* d) {
          *x = at;
          *y = v[0];
          for (int i = 1; i <= last; ++i) store_packed(&derivatives[i - 1], v[i]);
          for (int i = 0; i < last; ++i) d[i] = v[i + 1];
          d[last] = f();
        });
        return u[0];
      },
      saved_x, saved_y, saved_d);
}

void TMathLib::SolveODESystem(std::span<const Formula> f, long double* x, std::span<Extended10> vars,
                              std::span<long double> ends, long double x_end, long double x0,
                              std::span<const long double> initial) {
  const std::size_t p = f.size();
  if (p < 1 || p > kMax || vars.size() != p || ends.size() != p || initial.size() != p)
    throw std::length_error("equation count");
  const SavedCell<long double> saved_x(x);
  const SavedPacked saved_vars(vars);
  report_progress(0);
  const int64_t n = equation_steps(x0, x_end);
  long double u[kMax];
  for (std::size_t i = 0; i < p; ++i) u[i] = initial[i];
  if (n > 0) {
    const long double h = (x_end - x0) / static_cast<long double>(n);
    restoring(
        [&] {
          england(static_cast<int>(p), u, x0, h, n, stop_, [&](long double at, const long double* v, long double* d) {
            *x = at;
            for (std::size_t i = 0; i < p; ++i) store_packed(&vars[i], v[i]);
            for (std::size_t i = 0; i < p; ++i) d[i] = f[i]();
          });
          return 0.0L;
        },
        saved_x, saved_vars);
  }
  for (std::size_t i = 0; i < p; ++i) ends[i] = u[i];
}

}  // namespace kvtf
