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
#include <type_traits>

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

// The input of stage S for one component: u, u + k1/2, u + (k1 + k2)/4, u - k2 + 2 k3.
template <int S>
inline long double stage_input(long double u, long double k1, long double k2, long double k3) {
  if constexpr (S == 0) return u;
  if constexpr (S == 1) return u + k1 / 2;
  if constexpr (S == 2) return u + (k1 + k2) / 4;
  if constexpr (S == 3) return u - k2 + 2 * k3;
}

// The k of the four stages, component by component.
struct Stages {
  long double k[4][kMax];
};

// Stage S of an equation of order q: the cells y, y1.. get the stage's components (whose
// derivatives are the next components, so their k follow at once), x its abscissa, and the
// formula gives the derivative of the last component.
template <int S>
inline void order_stage(int q, const long double* u, Stages& st, long double at, long double h, long double* x,
                        long double* y, Extended10* derivatives, Formula f) {
  for (int i = 0; i < q; ++i) {
    const long double v = stage_input<S>(u[i], st.k[0][i], st.k[1][i], st.k[2][i]);
    if (i == 0) {
      *y = v;
    } else {
      store_packed(&derivatives[i - 1], v);
      st.k[S][i - 1] = h * v;
    }
  }
  *x = at;
  st.k[S][q - 1] = h * f();
}

// Stage S of a system: every cell gets its stage component and x the abscissa before any
// right-hand side is called.
template <int S>
inline void system_stage(int p, const long double* u, Stages& st, long double at, long double h, long double* x,
                         Extended10* vars, const Formula* f) {
  for (int i = 0; i < p; ++i) store_packed(&vars[i], stage_input<S>(u[i], st.k[0][i], st.k[1][i], st.k[2][i]));
  *x = at;
  for (int i = 0; i < p; ++i) st.k[S][i] = h * f[i]();
}

// N steps of p components from (x0, u): stage(S, x) runs stage S at x, then u moves on by
// (k1 + 4 k3 + k4)/6.
template <class Stage>
void england(int p, long double* u, Stages& st, long double x0, long double h, int64_t n,
             const std::stop_token& stop, Stage stage) {
  const long double half = h / 2;
  const double scale = 100.0 / static_cast<double>(n);
  long double x = x0;
  for (int64_t t = 1; t <= n; ++t) {
    stage(std::integral_constant<int, 0>{}, x);
    stage(std::integral_constant<int, 1>{}, x + half);
    stage(std::integral_constant<int, 2>{}, x + half);
    stage(std::integral_constant<int, 3>{}, x + h);
    for (int i = 0; i < p; ++i) u[i] += (st.k[0][i] + 4 * st.k[2][i] + st.k[3][i]) / 6;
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
  return restoring(
      [&] {
        long double u[kMax];
        Stages st;
        for (std::size_t i = 0; i < q; ++i) u[i] = initial[i];
        england(static_cast<int>(q), u, st, x0, h, n, stop_, [&](auto stage, long double at) {
          order_stage<decltype(stage)::value>(static_cast<int>(q), u, st, at, h, x, y, derivatives.data(), f);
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
          Stages st;
          england(static_cast<int>(p), u, st, x0, h, n, stop_, [&](auto stage, long double at) {
            system_stage<decltype(stage)::value>(static_cast<int>(p), u, st, at, h, x, vars.data(), f.data());
          });
          return 0.0L;
        },
        saved_x, saved_vars);
  }
  for (std::size_t i = 0; i < p; ++i) ends[i] = u[i];
}

}  // namespace kvtf
