// Numeric derivatives of functions that read their variable from memory: the 15-point
// weights, orders 1..4 and any order against analytic values within bounds that follow
// from the step, the points used, and the variable (and step) restored after faults.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/diff/differentiator.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"

namespace kvtf::engine {
namespace {

// The variable cell of the functions below, in all three types.
float cell_float;
double cell_double;
Extended10 cell_extended;
int cell_type = kDiffVarDouble;

long double variable_value() {
  switch (cell_type) {
    case kDiffVarFloat: return cell_float;
    case kDiffVarDouble: return cell_double;
    default: return cell_extended;
  }
}

void* cell_address() {
  switch (cell_type) {
    case kDiffVarFloat: return &cell_float;
    case kDiffVarDouble: return &cell_double;
    default: return &cell_extended;
  }
}

void set_cell(int type, long double value) {
  cell_type = type;
  cell_float = static_cast<float>(value);
  cell_double = static_cast<double>(value);
  cell_extended = value;
}

std::vector<long double> points;  // every value a function was called at
int calls_until_failure = -1;     // the call that fails, counted down

long double square() { return variable_value() * variable_value(); }
long double cube() { long double x = variable_value(); return x * x * x; }
long double fifth() { long double x = variable_value(); return x * x * x * x * x; }
long double exponential() { return std::exp(variable_value()); }
long double sine() { return std::sin(variable_value()); }

long double recording_square() {
  points.push_back(variable_value());
  return square();
}

long double counting_exponential() {
  points.push_back(variable_value());
  return exponential();
}

long double throwing_square() {
  if (--calls_until_failure == 0) throw std::runtime_error("evaluation failed");
  return square();
}

volatile long double zero = 0;
long double dividing_square() {
  if (--calls_until_failure == 0) return 1 / zero;  // faults under the guard's control word
  return square();
}

long double factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }

long double sum_abs_weights(int order) {
  long double s = 0;
  for (long double w : numeric_diff_weights(order)) s += std::fabs(w);
  return s;
}

// Relative error of each point as stored: rounded to the variable's type, or the sum of
// up to 15 rounded additions for an extended variable.
long double point_error(int type) {
  if (type == kDiffVarFloat) return FLT_EPSILON / 2;
  if (type == kDiffVarDouble) return DBL_EPSILON / 2;
  return 16 * LDBL_EPSILON;
}

// Rounding bound of a 15-point derivative: each value carries a few units of rounding,
// and each point is off by its own rounding, which moves the value by f' times that.
long double rounding_bound(int order, long double h, long double f_max, long double slope_max,
                           long double x_max, int type = kDiffVarExtended) {
  const long double per_value = 4 * LDBL_EPSILON * f_max + point_error(type) * x_max * slope_max;
  return 2 * per_value * sum_abs_weights(order) / std::pow(h, order);
}

// Leading truncation term of a 15-point derivative: h^(15-k) f^(15) S / 15!, with
// S = sum of w_k[i] (i-7)^15.
long double truncation_bound(int order, long double h, long double d15_max) {
  long double s = 0;
  const auto& w = numeric_diff_weights(order);
  for (int i = 0; i < 15; ++i) s += w[i] * std::pow(static_cast<long double>(i - 7), 15);
  return 2 * std::fabs(s) / factorial(15) * std::pow(h, 15 - order) * d15_max;
}

TEST(NumericDiff, WeightsDifferentiateEveryPolynomialOfDegree14) {
  // sum_i w_k[i] (i-7)^j is the k-th derivative of t^j at 0: k! when j = k, else 0.
  fdCreateDiff();
  EXPECT_EQ(numeric_diff_intervals(), 14);
  EXPECT_EQ(numeric_diff_step(), 0.001L);
  for (int k = 1; k <= 5; ++k) {
    const auto& w = numeric_diff_weights(k);
    for (int j = 0; j <= 14; ++j) {
      long double sum = 0, scale = 0;
      for (int i = 0; i < 15; ++i) {
        const long double term = w[i] * std::pow(static_cast<long double>(i - 7), j);
        sum += term;
        scale += std::fabs(term);
      }
      const long double expected = j == k ? factorial(k) : 0;
      EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(expected),
                  static_cast<double>(64 * LDBL_EPSILON * scale))
          << "order " << k << ", power " << j;
    }
  }
}

TEST(NumericDiff, FixedOrdersOfPolynomialsAreExact) {
  struct Case {
    long double (*entry)(DiffFunction, void*, int);
    int order;
    DiffFunction f;
    long double x;
    long double expected;
    long double f_max, slope_max;
  };
  const Case kCases[] = {
      {fdDiff1, 1, square, 3, 6, 9.1L, 6.1L},
      {fdDiff2, 2, cube, 1, 6, 1.1L, 3.1L},
      {fdDiff3, 3, cube, 1, 6, 1.1L, 3.1L},
      {fdDiff4, 4, cube, 1, 0, 1.1L, 3.1L},
      {fdDiff4, 4, fifth, 1.5L, 180, 7.7L, 25.7L},
      {fdDiff1, 1, fifth, -2, 80, 32.6L, 81.2L},
  };
  for (int type : {kDiffVarDouble, kDiffVarExtended}) {
    for (const Case& c : kCases) {
      set_cell(type, c.x);
      const long double d = c.entry(c.f, cell_address(), type);
      const long double bound =
          rounding_bound(c.order, 0.001L, c.f_max, c.slope_max, std::fabs(c.x) + 0.01L, type);
      EXPECT_NEAR(static_cast<double>(d), static_cast<double>(c.expected), static_cast<double>(bound))
          << "order " << c.order << " at " << static_cast<double>(c.x) << ", type " << type;
      EXPECT_EQ(variable_value(), c.x) << "the variable is restored";
    }
  }
}

TEST(NumericDiff, FixedOrdersOfAnalyticFunctions) {
  struct Case {
    DiffFunction f;
    long double x;
    long double derivative[4];  // orders 1..4
  };
  const long double e = std::exp(0.7L), s = std::sin(2.0L), c = std::cos(2.0L);
  const Case kCases[] = {
      {exponential, 0.7L, {e, e, e, e}},
      {sine, 2, {c, -s, -c, s}},
  };
  long double (*const kEntries[])(DiffFunction, void*, int) = {fdDiff1, fdDiff2, fdDiff3, fdDiff4};
  for (const Case& k : kCases) {
    for (int order = 1; order <= 4; ++order) {
      set_cell(kDiffVarExtended, k.x);
      const long double d = kEntries[order - 1](k.f, cell_address(), kDiffVarExtended);
      const long double m = std::exp(k.x + 0.01L);  // bounds |f| and every derivative
      const long double bound = rounding_bound(order, 0.001L, m, m, k.x + 0.01L) + truncation_bound(order, 0.001L, m);
      EXPECT_NEAR(static_cast<double>(d), static_cast<double>(k.derivative[order - 1]), static_cast<double>(bound))
          << "order " << order << " at " << static_cast<double>(k.x);
    }
  }
}

TEST(NumericDiff, PointsAreSpacedByTheStepAndStoredInTheVariablesType) {
  for (int type : {kDiffVarFloat, kDiffVarDouble, kDiffVarExtended}) {
    set_cell(type, 1.25L);
    points.clear();
    const long double d = fdDiff1(recording_square, cell_address(), type);
    ASSERT_EQ(points.size(), 15u);
    long double expected_point = 1.25L - 0.001L * 7;
    for (int i = 0; i < 15; ++i) {
      long double stored = expected_point;
      if (type == kDiffVarFloat) stored = static_cast<float>(expected_point);
      if (type == kDiffVarDouble) stored = static_cast<double>(expected_point);
      EXPECT_EQ(points[i], stored) << "point " << i << ", type " << type;
      expected_point += 0.001L;
    }
    const double tolerance = static_cast<double>(rounding_bound(1, 0.001L, 1.6L, 2.6L, 1.26L, type));
    EXPECT_NEAR(static_cast<double>(d), 2.5, tolerance) << "type " << type;
    EXPECT_EQ(variable_value(), 1.25L);
  }
}

TEST(NumericDiff, AnyOrderUsesStepPointOneAndRestoresTheStep) {
  set_cell(kDiffVarExtended, 1);
  points.clear();
  fdDiffN(recording_square, cell_address(), kDiffVarExtended, 1);
  ASSERT_EQ(points.size(), 15u);
  EXPECT_NEAR(static_cast<double>(points.front()), 0.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(points.back()), 1.7, 1e-15);
  EXPECT_EQ(numeric_diff_step(), 0.001L);
  EXPECT_EQ(variable_value(), 1.0L);

  // The larger step shows for a function with large high derivatives: exp(10x)'s 15th
  // derivative at 0 is 1e15, so order 1 differs between the two steps.
  struct Tenfold {
    static long double f() { return std::exp(10 * variable_value()); }
  };
  set_cell(kDiffVarExtended, 0);
  const long double fine = fdDiff1(Tenfold::f, cell_address(), kDiffVarExtended);
  const long double coarse = fdDiffN(Tenfold::f, cell_address(), kDiffVarExtended, 1);
  EXPECT_NEAR(static_cast<double>(fine), 10, 1e-9);
  EXPECT_NE(fine, coarse);
  EXPECT_NEAR(static_cast<double>(coarse), 10, 1e-2);
}

TEST(NumericDiff, AnyOrderCallsTheFunction15Times11ToTheOrderLess3) {
  // Each 11-point level evaluates the order below at all 11 points, the centre included.
  const int kExpected[] = {0, 15, 15, 15, 165, 1815};
  for (int order = 1; order <= 5; ++order) {
    set_cell(kDiffVarDouble, 0.5L);
    points.clear();
    fdDiffN(counting_exponential, cell_address(), kDiffVarDouble, order);
    EXPECT_EQ(static_cast<int>(points.size()), kExpected[order]) << "order " << order;
  }
}

TEST(NumericDiff, AnyOrderAgainstAnalyticValues) {
  constexpr long double kStep = 0.1L;
  // Error amplification of one 11-point level and its leading truncation constant.
  constexpr long double kCentral[] = {3.6L, 45, 270, 1080, 3780};
  long double amplification = 0, truncation = 0;
  for (int j = 1; j <= 5; ++j) {
    amplification += 2 * kCentral[5 - j] / (4536 * kStep);
    truncation += 2 * kCentral[5 - j] * std::pow(static_cast<long double>(j), 11);
  }
  truncation = truncation / (4536 * factorial(11)) * std::pow(kStep, 10);

  const long double x = 0.5L;
  for (int order = 1; order <= 6; ++order) {
    set_cell(kDiffVarExtended, x);
    const long double d = fdDiffN(exponential, cell_address(), kDiffVarExtended, order);
    const int levels = std::max(0, order - 3);
    const long double reach = 0.7L + 0.5L * levels;   // farthest point from x
    const long double m = std::exp(x + reach);        // bounds every derivative there
    long double bound = rounding_bound(std::min(order, 3), kStep, m, m, x + reach) +
                        truncation_bound(std::min(order, 3), kStep, m);
    for (int l = 0; l < levels; ++l) bound = bound * amplification + 2 * truncation * m;
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(std::exp(x)), static_cast<double>(bound))
        << "order " << order;
    EXPECT_EQ(variable_value(), x);
  }
  // x^5: every order is exact up to rounding, the sixth derivative is 0.
  const long double kFifth[] = {0, 5 * 0.0625L, 20 * 0.125L, 60 * 0.25L, 120 * 0.5L, 120, 0};
  for (int order = 1; order <= 6; ++order) {
    set_cell(kDiffVarExtended, x);
    const long double d = fdDiffN(fifth, cell_address(), kDiffVarExtended, order);
    EXPECT_NEAR(static_cast<double>(d), static_cast<double>(kFifth[order]), 1e-6) << "order " << order;
  }
  set_cell(kDiffVarExtended, x);
  EXPECT_EQ(fdDiffN(fifth, cell_address(), kDiffVarExtended, 0), 0.03125L);
}

TEST(NumericDiff, VariableAndStepAreRestoredWhenTheFunctionFails) {
  for (int fail_at : {1, 5, 15}) {
    set_cell(kDiffVarDouble, 2.5L);
    calls_until_failure = fail_at;
    EXPECT_THROW(fdDiff2(throwing_square, cell_address(), kDiffVarDouble), std::runtime_error);
    EXPECT_EQ(variable_value(), 2.5L) << "failing call " << fail_at;

    calls_until_failure = fail_at;
    EXPECT_THROW(fdDiff1(dividing_square, cell_address(), kDiffVarDouble), DivisionByZero);
    EXPECT_EQ(variable_value(), 2.5L) << "failing call " << fail_at;
  }
  set_cell(kDiffVarExtended, 0.75L);
  calls_until_failure = 100;  // deep inside the recursion of order 5
  EXPECT_THROW(fdDiffN(dividing_square, cell_address(), kDiffVarExtended, 5), DivisionByZero);
  EXPECT_EQ(variable_value(), 0.75L);
  EXPECT_EQ(numeric_diff_step(), 0.001L);

  calls_until_failure = 100;
  EXPECT_THROW(fdDiffN(throwing_square, cell_address(), kDiffVarExtended, 4), std::runtime_error);
  EXPECT_EQ(variable_value(), 0.75L);
  EXPECT_EQ(numeric_diff_step(), 0.001L);
  calls_until_failure = -1;
}

TEST(NumericDiff, UnknownVariableTypeIsRejectedUntouched) {
  set_cell(kDiffVarDouble, 4);
  EXPECT_THROW(fdDiff1(square, cell_address(), 4), std::invalid_argument);
  EXPECT_THROW(fdDiffN(square, cell_address(), 0, 2), std::invalid_argument);
  EXPECT_EQ(cell_double, 4.0);
}

}  // namespace
}  // namespace kvtf::engine
