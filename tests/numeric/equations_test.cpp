// The differential-equation solvers against closed forms (e, sin, a rotation) and against
// England's form and the classical Runge-Kutta form written out here in plain C++: the
// solvers follow England's and differ from the classical one where the two differ. Also the
// step count, the step limit, backwards integration, stopping and the cells put back.
#include <cmath>
#include <functional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;
constexpr L kE = 2.718281828459045235360287471352662498L;

using Rates = std::function<std::vector<L>(L, const std::vector<L>&)>;

// n steps of h from (x0, u) in England's form, as the method is written.
std::vector<L> england(const Rates& f, L x0, std::vector<L> u, L h, int n) {
  const std::size_t p = u.size();
  std::vector<L> v(p), k1(p), k2(p), k3(p), k4(p);
  L x = x0;
  for (int t = 0; t < n; ++t) {
    auto d = f(x, u);
    for (std::size_t i = 0; i < p; ++i) k1[i] = h * d[i], v[i] = u[i] + k1[i] / 2;
    d = f(x + h / 2, v);
    for (std::size_t i = 0; i < p; ++i) k2[i] = h * d[i], v[i] = u[i] + (k1[i] + k2[i]) / 4;
    d = f(x + h / 2, v);
    for (std::size_t i = 0; i < p; ++i) k3[i] = h * d[i], v[i] = u[i] - k2[i] + 2 * k3[i];
    d = f(x + h, v);
    for (std::size_t i = 0; i < p; ++i) k4[i] = h * d[i], u[i] += (k1[i] + 4 * k3[i] + k4[i]) / 6;
    x += h;
  }
  return u;
}

// The classical form: k3 at u + k2/2, k4 at u + k3, weights 1, 2, 2, 1.
std::vector<L> classical(const Rates& f, L x0, std::vector<L> u, L h, int n) {
  const std::size_t p = u.size();
  std::vector<L> v(p), k1(p), k2(p), k3(p), k4(p);
  L x = x0;
  for (int t = 0; t < n; ++t) {
    auto d = f(x, u);
    for (std::size_t i = 0; i < p; ++i) k1[i] = h * d[i], v[i] = u[i] + k1[i] / 2;
    d = f(x + h / 2, v);
    for (std::size_t i = 0; i < p; ++i) k2[i] = h * d[i], v[i] = u[i] + k2[i] / 2;
    d = f(x + h / 2, v);
    for (std::size_t i = 0; i < p; ++i) k3[i] = h * d[i], v[i] = u[i] + k3[i];
    d = f(x + h, v);
    for (std::size_t i = 0; i < p; ++i) k4[i] = h * d[i], u[i] += (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) / 6;
    x += h;
  }
  return u;
}

L relative(L a, L b) { return std::fabs(a - b) / std::fmax(std::fabs(b), 1e-300L); }

TEST_F(NumericTest, EquationsMatchClosedForms) {
  Cells& c = cells();
  const std::string before = cell_bits();
  {
    const Compiled f("qy");
    EXPECT_LE(relative(guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, 1, 1, 0); }), kE), 1e-12L);
    // Backwards from y(1) = e to y(0) = 1.
    EXPECT_LE(relative(guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, 0, kE, 1); }), 1), 1e-12L);
  }
  {
    // y'' = -y, y(0) = 0, y'(0) = 1: sin, 1 at pi/2.
    const Compiled f("-qy");
    const L initial[] = {0, 1};
    const L v = guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 1), kPi / 2, 0, initial); });
    EXPECT_NEAR(static_cast<double>(v - 1), 0, 1e-15);
  }
  {
    // y''' = y' with y = y' = y'' = 1 at 0: e^x.
    const Compiled f("qv1");
    const L initial[] = {1, 1, 1};
    const L v = guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 2), 1, 0, initial); });
    EXPECT_LE(relative(v, kE), 1e-12L);
  }
  {
    // y1' = y2, y2' = -y1 from (0, 1): (sin, cos), (1, 0) at pi/2.
    const Compiled f1("qv2"), f2("-qv1");
    const Formula fs[] = {f1, f2};
    const L initial[] = {0, 1};
    L ends[2] = {-7, -7};
    guarded([&] { lib_.SolveODESystem(fs, &c.qx, std::span(c.qv, 2), ends, kPi / 2, 0, initial); });
    EXPECT_NEAR(static_cast<double>(ends[0] - 1), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(ends[1]), 0, 1e-15);
  }
  EXPECT_EQ(cell_bits(), before);
}

// With h = 0.1 the two forms give visibly different values on nonlinear equations; the
// solvers agree with England's form to rounding.
TEST_F(NumericTest, EquationsFollowEnglandsFormNotTheClassicalOne) {
  Cells& c = cells();
  TMathLib::SetParameter(MathParam::EquationStep, 0.1L);
  const struct {
    const char* formula;
    Rates rates;
  } first_order[] = {
      {"qy^2", [](L, const std::vector<L>& u) { return std::vector<L>{u[0] * u[0]}; }},
      {"qx*qy^2+sin(qx)", [](L x, const std::vector<L>& u) { return std::vector<L>{x * u[0] * u[0] + std::sin(x)}; }},
  };
  for (const auto& e : first_order) {
    const Compiled f(e.formula);
    const L got = guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, 0.5L, 1, 0); });
    const L want = england(e.rates, 0, {1}, 0.1L, 5)[0];
    const L other = classical(e.rates, 0, {1}, 0.1L, 5)[0];
    EXPECT_LE(relative(got, want), 1e-17L) << e.formula;
    EXPECT_GT(relative(got, other), 1e-7L) << e.formula;
  }
  {
    // y'' = -y^3 + x (order 2) and the same as a system.
    const Rates rates = [](L x, const std::vector<L>& u) { return std::vector<L>{u[1], -u[0] * u[0] * u[0] + x}; };
    const std::vector<L> want = england(rates, 0, {1, 0.5L}, 0.1L, 10);
    const std::vector<L> other = classical(rates, 0, {1, 0.5L}, 0.1L, 10);
    const Compiled f("-qy^3+qx");
    const L initial[] = {1, 0.5L};
    const L got = guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 1), 1, 0, initial); });
    EXPECT_LE(relative(got, want[0]), 1e-17L);
    EXPECT_GT(relative(got, other[0]), 1e-7L);
    const Compiled f1("qv2"), f2("-qv1^3+qx");
    const Formula fs[] = {f1, f2};
    L ends[2];
    guarded([&] { lib_.SolveODESystem(fs, &c.qx, std::span(c.qv, 2), ends, 1, 0, initial); });
    EXPECT_LE(relative(ends[0], want[0]), 1e-17L);
    EXPECT_LE(relative(ends[1], want[1]), 1e-17L);
    EXPECT_GT(relative(ends[1], other[1]), 1e-7L);
  }
}

// Four evaluations per step, N = trunc(distance / h0) steps: a step a hundred times longer
// makes a hundred times fewer; a distance shorter than one step is no step at all.
TEST_F(NumericTest, StepsAreTheDistanceOverTheStepLength) {
  Cells& c = cells();
  const Compiled f("tally(qy)");
  const struct {
    L step, x0, x_end;
    int64_t evaluations;
  } cases[] = {
      {1e-4L, 0, 1, 40'000}, {0.01L, 0, 1, 400}, {0.01L, 1, 0, 400},
      {0.01L, 0, 0.015L, 4}, {0.01L, 0, 0.005L, 0}, {0.1L, 2, 2, 0},
  };
  for (const auto& k : cases) {
    TMathLib::SetParameter(MathParam::EquationStep, k.step);
    evaluations = 0;
    const L v = guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, k.x_end, 3, k.x0); });
    EXPECT_EQ(evaluations.load(), k.evaluations) << static_cast<double>(k.step) << " " << static_cast<double>(k.x_end);
    if (k.evaluations == 0) {
      EXPECT_EQ(v, 3);
    }
  }
}

// Too many steps, too many unknowns, spans that do not fit: refused before anything runs.
TEST_F(NumericTest, EquationsRefuseWhatTheyCannotDo) {
  Cells& c = cells();
  const Compiled f("tally(qy)");
  const Formula fs[] = {f, f};
  const L initial[] = {1, 2};
  std::vector<L> many(100, 1.0L);
  L ends[2];
  const std::string before = cell_bits();
  const std::function<void()> calls[] = {
      [&] { guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, 1e5L, 1, 0); }); },  // 1e9 steps
      [&] { guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 0), 1e5L, 0, std::span(initial, 1)); }); },
      [&] { guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 2), 1, 0, initial); }); },
      [&] { guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 0), 1, 0, std::span(initial, 0)); }); },
      [&] { guarded([&] { lib_.SolveODESystem(fs, &c.qx, std::span(c.qv, 1), ends, 1, 0, initial); }); },
      [&] { guarded([&] { lib_.SolveODESystem(std::span(fs, 0), &c.qx, std::span(c.qv, 0), std::span(ends, 0), 1, 0, std::span(initial, 0)); }); },
      [&] { guarded([&] { return lib_.SolveODEN(f, &c.qx, &c.qy, std::span(c.qv, 9), 1, 0, std::span(many)); }); },
  };
  for (const auto& call : calls) {
    evaluations = 0;
    EXPECT_THROW(call(), std::length_error);
    EXPECT_EQ(evaluations.load(), 0);
  }
  EXPECT_EQ(cell_bits(), before);
}

TEST_F(NumericTest, AStoppedEquationEndsAfterOneStepWithTheCellsPutBack) {
  Cells& c = cells();
  std::stop_source source;
  source.request_stop();
  TMathLib stopped(source.get_token());
  const Compiled f("tally(qy)"), g("tally(qv1)");
  const Formula fs[] = {g, f};
  const L initial[] = {1, 2};
  L ends[2];
  const std::string before = cell_bits();
  const std::function<L()> calls[] = {
      [&] { return stopped.SolveODE1(f, &c.qx, &c.qy, 1, 1, 0); },
      [&] { return stopped.SolveODEN(g, &c.qx, &c.qy, std::span(c.qv, 1), 1, 0, initial); },
      [&] {
        stopped.SolveODESystem(fs, &c.qx, std::span(c.qv, 2), ends, 1, 0, initial);
        return 0.0L;
      },
  };
  for (const auto& call : calls) {
    evaluations = 0;
    EXPECT_THROW(guarded(call), ETaskStopped);
    EXPECT_GE(evaluations.load(), 4);
    EXPECT_LE(evaluations.load(), 8);
    EXPECT_EQ(cell_bits(), before);
  }
}

// A fault in a right-hand side ends the method (the task then shows "ERROR").
TEST_F(NumericTest, AFaultInARightHandSideEndsTheEquation) {
  Cells& c = cells();
  const Compiled f("sqrt(0.5-qx)");
  EXPECT_THROW(guarded([&] { return lib_.SolveODE1(f, &c.qx, &c.qy, 1, 1, 0); }), InvalidOperation);
}

}  // namespace
}  // namespace kvtf::numeric_testing
