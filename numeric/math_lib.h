// The numeric library of the calculator's tasks: the process-wide parameter store, the
// shared progress value, and the integrals, sums, products, root scans, differential
// equations and splines over compiled formulas.
// In: compiled formulas (no arguments, value in ST(0)) and the cells of the variables they
// read; out: extended results. A method writes the evaluation point into the variable's
// cell and calls the formula.
//
// Contract of every method:
// - Runs inside the caller's guarded call (platform/guarded_call.h): an x87 fault of a
//   formula ends the method at once WITHOUT unwinding, so a method owns nothing with a
//   destructor across an evaluation and allocates nothing; the caller restores the cells
//   after a fault (save_cells below).
// - On a normal return, and when stopped, the cells it moved hold their values from entry.
//   The root scan and the spline builder and integral are the exception: they guard their
//   own evaluations (a fault at one point is not the end of a scan) and are called OUTSIDE
//   a guarded call, where what they allocate is safe; the local root solvers guard
//   themselves and may be called either way.
// - Tests the stop token given to the library object at least once per innermost panel or
//   loop step; when a stop is requested it restores its cells and throws ETaskStopped.
// - Bookkeeping that does not depend on the point is done once. Evaluations per second
//   inside the integrals and sums stay within 10% of calling the formula in a plain loop;
//   in the scans and equations each call waits for the one before (bench/README.md).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <vector>

#include "numeric/spline.h"
#include "platform/extended10.h"

namespace kvtf {

// A compiled formula: the handle of the engine called directly.
using Formula = long double (*)();

// A task was stopped from outside (all clear); nothing of it may be delivered.
class ETaskStopped : public std::runtime_error {
 public:
  ETaskStopped() : std::runtime_error("task stopped") {}
};

// Parameter codes of the store.
namespace MathParam {
inline constexpr int Panels = 100;          // whole numbers >= 1; default 100
inline constexpr int EquationStep = 102;    // 0 < v <= 0.1; default 1e-4
inline constexpr int RootAccuracy = 103;    // 0 < v <= 0.1; default 1e-10
inline constexpr int LinearMethod = 106;    // exactly 104 or 105; default 105
inline constexpr int RootMerging = 108;     // 0 < v < 0.1; default 1e-6
inline constexpr int RootFirstDerivative = 115;   // any, truncated; default 0
inline constexpr int RootSecondDerivative = 116;  // any, truncated; default 0
inline constexpr int RootDerivativeSource = 117;  // any, truncated; default 113
inline constexpr int GaussJordan = 104;
inline constexpr int GaussBackSubstitution = 105;
inline constexpr int DerivativesAtRest = 113;        // 117 outside a scan
inline constexpr int DerivativesFromHandles = 114;      // 117 during a scan
}  // namespace MathParam

// The most steps of a differential equation: four evaluations of every right-hand side
// each, so a hundred million steps are already minutes of work.
inline constexpr int64_t kMaxEquationSteps = 100'000'000;
// The most unknowns of an equation or system: the cells y1..y99.
inline constexpr int kMaxEquationOrder = 99;

// Iterations of one local root search.
inline constexpr int kRootIterations = 1000;
// The most cells a scan covers: two local searches each, so a million cells is already
// minutes of work; a finer step over a longer interval fails instead of running for days.
inline constexpr int64_t kMaxScanCells = 1'000'000;

class TMathLib {
 public:
  // Resets the whole process-wide parameter store to its defaults.
  TMathLib();
  explicit TMathLib(std::stop_token stop) : TMathLib() { stop_ = std::move(stop); }

  // Changes one parameter when the value lies in its accepted range (a NaN never does);
  // anything else, and unknown codes, change nothing.
  static void SetParameter(int code, long double value);
  // The current value of a parameter (0 for an unknown code).
  static long double Parameter(int code);

  // The shared progress percentage the calculator shows once a second.
  static std::atomic<double> progress;

  // The 15-point Gauss-Legendre rule on [-1, 1], nodes ascending, in extended precision.
  struct GaussPoint {
    long double node, weight;
  };
  static const GaussPoint kGauss15[15];

  // Composite 15-point Gauss rule, N = |parameter 100| panels per dimension (1 when 0);
  // hi < lo gives the negated integral. Progress: after outer panel j, 100*j/(N-1).
  long double Integrate1(Formula f, long double* x, long double a, long double b);
  long double Integrate2(Formula f, long double* x, long double* y, long double a, long double b,
                         long double c, long double d);
  long double Integrate3(Formula f, long double* x, long double* y, long double* z, long double a,
                         long double b, long double c, long double d, long double e, long double g);
  // Box integral over the consecutive cells `vars` (y1..yd); 0 when the three spans
  // differ in length. The last dimension is the outermost.
  long double IntegrateN(std::span<const long double> lower, Formula f, std::span<Extended10> vars,
                         std::span<const long double> upper);
  // Bounds from formulas: bounds[2i] lower and bounds[2i+1] upper of vars[i], evaluated on
  // entering level i with the outer variables set; the first variable is the outermost.
  // 0 when bounds.size() != 2 * vars.size().
  long double IntegrateNF(std::span<const Formula> bounds, Formula f, std::span<Extended10> vars);

  // Sums over 32-bit integer indices, bounds inclusive; an empty range contributes 0.
  // Progress: after each step i of the outermost index, 100*(i-lower)/|upper-lower|.
  long double Sum1(Formula f, int32_t* n, int32_t n0, int32_t n1);
  long double Sum2(Formula f, int32_t* n, int32_t* k, int32_t n0, int32_t n1, int32_t k0, int32_t k1);
  long double Sum3(Formula f, int32_t* n, int32_t* k, int32_t* m, int32_t n0, int32_t n1, int32_t k0,
                   int32_t k1, int32_t m0, int32_t m1);
  // Nested over the consecutive index cells (n1..nd), the last index outermost; 0 when
  // the spans differ in length. Products start at 1, an empty level contributes 1.
  long double SumN(std::span<const int32_t> lower, Formula f, std::span<int32_t> index,
                   std::span<const int32_t> upper);
  long double ProductN(std::span<const int32_t> lower, Formula f, std::span<int32_t> index,
                       std::span<const int32_t> upper);
  // Bounds from formulas, truncated toward zero (a value outside the 32-bit range raises
  // invalid operation); the first index outermost; no progress. 0 (sum) or 1 (product)
  // when bounds.size() != 2 * index.size().
  long double SumNF(std::span<const Formula> bounds, Formula f, std::span<int32_t> index);
  long double ProductNF(std::span<const Formula> bounds, Formula f, std::span<int32_t> index);

  // Initial-value problems from x0 to x_end with England's fourth-order Runge-Kutta form
  // (equations.cpp): N = trunc(|x_end - x0| / parameter 102) equal steps, backwards when
  // x_end < x0; with N = 0 the initial values are the result. More than kMaxEquationSteps
  // steps, or more than kMaxEquationOrder unknowns, or spans that do not fit, throw
  // std::length_error before anything is evaluated. The cells hold their values from
  // entry again on return. Progress 100*t/N after step t.
  // y' = f(x, y), y(x0) = y0: y(x_end).
  long double SolveODE1(Formula f, long double* x, long double* y, long double x_end, long double y0,
                        long double x0);
  // y^(q) = f(x, y, y', ..., y^(q-1)) with q = initial.size(), y in `y` and its derivatives
  // in the cells `derivatives` (q - 1 of them, y1..); initial = y(x0), y'(x0), ...: y(x_end).
  long double SolveODEN(Formula f, long double* x, long double* y, std::span<Extended10> derivatives,
                        long double x_end, long double x0, std::span<const long double> initial);
  // vars[i]' = f[i](x, vars), vars(x0) = initial; the values at x_end into `ends`. All
  // four spans have the same length.
  void SolveODESystem(std::span<const Formula> f, long double* x, std::span<Extended10> vars,
                      std::span<long double> ends, long double x_end, long double x0,
                      std::span<const long double> initial);

  // Natural cubic splines (splines.cpp). SplineBuild: the spline through the points (X[i],
  // Y[i]) in any order into `out`; false, with `out` untouched, when the counts differ,
  // there are fewer than 2 or more than kMaxSplineKnots + 1 points, a value is not finite,
  // two abscissas are equal, or a coefficient overflows. Two points give the straight line.
  // Called outside a guard (it allocates).
  static bool SplineBuild(std::span<const long double> X, std::span<const long double> Y, TSplain& out);
  // s(x) on the interval whose knots enclose x; outside the knots the first or last
  // interval's cubic. Without a spline (last < 0) it faults as an invalid operation; an
  // overflow faults as well. Allocates nothing: formulas call it inside their guard.
  static long double SplineValue(const TSplain& s, long double x);
  // The integral from a to b of the spline through (X, Y), |parameter 100| panels of the
  // 15-point rule, exactly 0 when its magnitude is at most `zero`. Builds a spline of its
  // own (the current spline stays as it is); std::domain_error when that fails. Called
  // outside a guard: the evaluations run inside one of its own, whose fault it rethrows.
  // Progress 100*j/(N-1) after panel j.
  long double SplineIntegral(std::span<const long double> Y, std::span<const long double> X, long double zero,
                             long double b, long double a);

  // Local root searches from `start` (roots.cpp), with f' and f'' from the handles in
  // parameters 115 and 116 when parameter 117 is 114 (without them a search fails). Each
  // runs inside a guard of its own: a fault, no convergence within `limit` iterations or a
  // value that is not a number sets error = 1. Returns the last point reached; the cell
  // holds its value from entry again.
  // NewtonRoot: Newton on f/f', x <- x - f/(f' - f''*f/f'), until |f| <= eps at the point
  // before the step. SecantRoot: slopes through an auxiliary point, until two points lie
  // within eps. A value of exactly 0 is a root found.
  long double NewtonRoot(Formula f, long double* x, int& error, int limit, long double eps,
                         long double start);
  long double SecantRoot(Formula f, long double* x, int& error, int limit, long double eps,
                         long double start);
  // All roots of f between the bounds: both solvers from the start of each of the
  // trunc(|upper - lower|/step) cells, merged within parameter 108, accuracy parameter 103.
  // roots[0] carries nothing; roots follow in the order found. A solver's failure counts
  // as a root where `check` (may be null) faults. error = 1 when no root was found, when no
  // cell fits, or when there would be more than kMaxScanCells cells.
  void ScanRoots(Formula f, long double* x, std::vector<long double>& roots, Formula check,
                 int& error, long double step, long double upper, long double lower);

 private:
  std::stop_token stop_;
};

}  // namespace kvtf
