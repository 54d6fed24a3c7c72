// The local root solvers and the scan against closed forms: the roots of sin as multiples
// of pi, exact roots at a start point, poles through the check function, the merging
// distance, bounds and cell limits, faults that cost one candidate only, stopping, and the
// cell put back.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stop_token>
#include <vector>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;
constexpr L kPi = 3.141592653589793238462643383279502884L;

// f with its derivatives written out, the derivatives offered to the solvers as a scan
// task offers them.
struct Scanned {
  Compiled f, d1, d2;
  Scanned(const char* text, const char* first, const char* second) : f(text), d1(first), d2(second) {
    TMathLib::SetParameter(MathParam::RootDerivativeSource, MathParam::DerivativesFromHandles);
    TMathLib::SetParameter(MathParam::RootFirstDerivative, handle(d1));
    TMathLib::SetParameter(MathParam::RootSecondDerivative, handle(d2));
  }
  static L handle(Formula g) { return static_cast<L>(reinterpret_cast<uintptr_t>(g)); }
};

std::vector<L> scan(TMathLib& lib, Formula f, L lower, L upper, int& error, Formula check = nullptr,
                    L step = 0.01L) {
  std::vector<L> roots;
  lib.ScanRoots(f, &cells().qx, roots, check, error, step, upper, lower);
  return roots;
}

TEST_F(NumericTest, ScanFindsEveryRootOfSineOnce) {
  const Scanned s("sin(qx)", "cos(qx)", "-sin(qx)");
  for (const auto& [lower, upper] : {std::pair<L, L>{0, 10}, {10, 0}}) {
    const std::string before = cell_bits();
    int error = -1;
    std::vector<L> roots = scan(lib_, s.f, lower, upper, error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(roots.size(), 5u);  // element 0 carries nothing
    std::sort(roots.begin() + 1, roots.end());  // found in the order of the cells' searches
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(static_cast<double>(roots[k + 1] - k * kPi), 0, 1e-10) << k;
    EXPECT_EQ(cell_bits(), before);
    EXPECT_EQ(TMathLib::progress.load(), 100.0);
  }
}

// Both solvers start at an exact root: a value of exactly 0 is a root, not 0/0. With one
// cell starting at the double root of x^2 (f' = 0 there as well) nothing else finds it.
TEST_F(NumericTest, AnExactRootAtAStartPointIsFound) {
  const struct {
    const char* f;
    const char* d1;
    const char* d2;
    L root;
  } cases[] = {
      {"qx^2", "2*qx", "2", 0},
      {"qx^3", "3*qx^2", "6*qx", 0},
      {"sin(qx)", "cos(qx)", "-sin(qx)", 0},
      {"qx-0.25", "1", "0", 0.25L},
  };
  for (const auto& c : cases) {
    const Scanned s(c.f, c.d1, c.d2);
    int error = -1;
    EXPECT_EQ(lib_.NewtonRoot(s.f, &cells().qx, error, kRootIterations, 1e-10L, c.root), c.root) << c.f;
    EXPECT_EQ(error, 0) << c.f;
    error = -1;
    EXPECT_EQ(lib_.SecantRoot(s.f, &cells().qx, error, kRootIterations, 1e-10L, c.root), c.root) << c.f;
    EXPECT_EQ(error, 0) << c.f;
    const std::vector<L> roots = scan(lib_, s.f, c.root, c.root + 0.015L, error);  // one cell
    EXPECT_EQ(error, 0) << c.f;
    ASSERT_EQ(roots.size(), 2u) << c.f;
    EXPECT_EQ(roots[1], c.root) << c.f;
  }
}

// Each solver on its own, from a start away from the root: sqrt(2) to the accuracy asked.
TEST_F(NumericTest, EachSolverConvergesAndPutsTheCellBack) {
  const Scanned s("qx^2-2", "2*qx", "2");
  const L sqrt2 = 1.414213562373095048801688724209698079L;
  const std::string before = cell_bits();
  for (const bool newton : {true, false}) {
    int error = -1;
    const L r = newton ? lib_.NewtonRoot(s.f, &cells().qx, error, kRootIterations, 1e-12L, 1)
                       : lib_.SecantRoot(s.f, &cells().qx, error, kRootIterations, 1e-12L, 1);
    EXPECT_EQ(error, 0) << newton;
    EXPECT_NEAR(static_cast<double>(r - sqrt2), 0, 1e-15) << newton;
    EXPECT_EQ(cell_bits(), before) << newton;
  }
}

// Near a root the last secant step can fall below the resolution of x; that is
// convergence, not a slope of 0/0.
TEST_F(NumericTest, TheSecantConvergesFromEveryStartNearARoot) {
  const Scanned s("sin(qx)", "cos(qx)", "-sin(qx)");
  int failures = 0;
  for (L start = 2.9L; start < 3.4L; start += 0.01L) {
    int error = -1;
    const L r = lib_.SecantRoot(s.f, &cells().qx, error, kRootIterations, 1e-10L, start);
    if (error != 0 || std::fabs(r - kPi) > 1e-15L) ++failures;
  }
  EXPECT_EQ(failures, 0);
}

// A failure: no derivatives offered, a zero derivative at the start, a fault, too few
// iterations, a value that is not a number; error 1 and the cell put back every time.
TEST_F(NumericTest, SolversReportFailure) {
  const std::string before = cell_bits();
  {
    const Compiled f("qx-3");
    int error = 0;
    lib_.NewtonRoot(f, &cells().qx, error, kRootIterations, 1e-10L, 0);  // 117 at rest
    EXPECT_EQ(error, 1);
    error = 0;
    lib_.SecantRoot(f, &cells().qx, error, kRootIterations, 1e-10L, 0);
    EXPECT_EQ(error, 1);
  }
  const struct {
    const char* f;
    const char* d1;
    const char* d2;
    L start;
    int limit;
  } cases[] = {
      {"qx^2+1", "2*qx", "2", 0, kRootIterations},     // f' = 0 at the start
      {"1/qx+1", "-1/qx^2", "2/qx^3", 0, kRootIterations},  // the first value faults
      {"qx^2-2", "2*qx", "2", 1, 1},                   // one iteration is not enough
      {"qx^2+1", "2*qx", "2", 0.5L, kRootIterations},  // no root: never converges
      {"qd+qx", "1", "0", 0, kRootIterations},         // qd holds a NaN below
  };
  cells().qd = std::numeric_limits<L>::quiet_NaN();
  for (const auto& c : cases) {
    const Scanned s(c.f, c.d1, c.d2);
    for (const bool newton : {true, false}) {
      int error = 0;
      if (newton)
        lib_.NewtonRoot(s.f, &cells().qx, error, c.limit, 1e-15L, c.start);
      else
        lib_.SecantRoot(s.f, &cells().qx, error, c.limit, 1e-15L, c.start);
      EXPECT_EQ(error, 1) << c.f << (newton ? " newton" : " secant");
    }
  }
  cells().qd = 0;
  EXPECT_EQ(cell_bits(), before);
}

// 1/(x-1) has no root, but Newton on f/f' steps onto its pole, where f' faults: a failure
// that the check function, faulting there too, turns into the pole.
TEST_F(NumericTest, ACheckFunctionThatFaultsMarksAPole) {
  const Scanned s("1/(qx-1)", "-1/(qx-1)^2", "2/(qx-1)^3");
  int error = -1;
  EXPECT_EQ(scan(lib_, s.f, 0, 2, error).size(), 1u);  // without the check: no root
  EXPECT_EQ(error, 1);
  const std::vector<L> roots = scan(lib_, s.f, 0, 2, error, s.f);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1], 1);
}

// Two roots 1e-7 apart are one root within the default distance 1e-6 and two within 1e-8;
// the root kept has the smaller |f| of the candidates near it.
TEST_F(NumericTest, RootsCloserThanTheMergingDistanceAreOne) {
  const Scanned s("(qx-0.5)*(qx-0.5000001)", "2*qx-1.0000001", "2");
  int error = -1;
  std::vector<L> roots = scan(lib_, s.f, 0, 1, error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_NEAR(static_cast<double>(roots[1] - 0.50000005L), 0, 1e-7);
  TMathLib::SetParameter(MathParam::RootMerging, 1e-8L);
  TMathLib::SetParameter(MathParam::RootAccuracy, 1e-20L);
  roots = scan(lib_, s.f, 0, 1, error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_NEAR(static_cast<double>(std::fmin(roots[1], roots[2]) - 0.5L), 0, 1e-12);
  EXPECT_NEAR(static_cast<double>(std::fmax(roots[1], roots[2]) - 0.5000001L), 0, 1e-12);
}

// No cell (an interval shorter than a step), more cells than the limit, bad bounds, a root
// outside the interval: error 1, only element 0, and nothing evaluated where no cell runs.
TEST_F(NumericTest, ScansWithoutARootFail) {
  const Scanned s("tally(qx)-2", "1", "0");
  const struct {
    L lower, upper, step;
    bool evaluates;
  } cases[] = {
      {0, 0.005L, 0.01L, false},
      {3, 3, 0.01L, false},
      {0, 1, 1e-7L, false},  // ten million cells
      {0, std::numeric_limits<L>::infinity(), 0.01L, false},
      {std::numeric_limits<L>::quiet_NaN(), 1, 0.01L, false},
      {-1e4000L, 1e4000L, 0.01L, false},
      {0, 1, 0.01L, true},  // the root 2 lies outside
  };
  for (const auto& c : cases) {
    evaluations = 0;
    int error = 0;
    const std::vector<L> roots = scan(lib_, s.f, c.lower, c.upper, error, nullptr, c.step);
    EXPECT_EQ(error, 1) << static_cast<double>(c.upper);
    EXPECT_EQ(roots.size(), 1u);
    EXPECT_EQ(evaluations.load() > 0, c.evaluates) << static_cast<double>(c.upper);
  }
}

// Faults at some points of the interval cost those candidates only.
TEST_F(NumericTest, AFaultingPointDoesNotEndTheScan) {
  const Scanned s("sqrt(qx-0.5)*(qx-0.7)", "(qx-0.7)/(2*sqrt(qx-0.5))+sqrt(qx-0.5)",
                  "1/sqrt(qx-0.5)-(qx-0.7)/(4*(qx-0.5)^1.5)");
  int error = -1;
  const std::vector<L> roots = scan(lib_, s.f, 0, 1, error);
  EXPECT_EQ(error, 0);
  bool found = false;
  for (std::size_t i = 1; i < roots.size(); ++i) found = found || std::fabs(roots[i] - 0.7L) < 1e-10L;
  EXPECT_TRUE(found);
}

TEST_F(NumericTest, AStoppedScanEndsAfterOneCellWithTheCellPutBack) {
  std::stop_source source;
  source.request_stop();
  TMathLib stopped(source.get_token());  // first: a library object resets the store
  const Scanned s("tally(sin(qx))", "cos(qx)", "-sin(qx)");
  const std::string before = cell_bits();
  std::vector<L> roots;
  int error = 0;
  EXPECT_THROW(stopped.ScanRoots(s.f, &cells().qx, roots, nullptr, error, 0.01L, 10, 0), ETaskStopped);
  EXPECT_GE(evaluations.load(), 1);
  EXPECT_LE(evaluations.load(), 2 * (kRootIterations + 3));  // the two searches of one cell
  EXPECT_EQ(cell_bits(), before);
}

}  // namespace
}  // namespace kvtf::numeric_testing
