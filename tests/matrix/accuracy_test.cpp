// Accuracy of the eliminations against references we did not compute with them: residuals
// and A^-1·A - I in 128-bit arithmetic for random well-conditioned matrices up to 200×200
// that need pivoting, the tiny-pivot system that defeats elimination without pivoting, and
// Hilbert systems whose error must stay within what their condition number (from the
// closed-form inverse) allows.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "tests/matrix/matrix_fixture.h"

namespace kvtf::matrix_testing {
namespace {

using Quad = __float128;

Quad quad_abs(Quad v) { return v < 0 ? -v : v; }

// The unit roundoff of the 64-bit mantissa.
const long double kUnit = std::ldexp(1.0L, -64);

// Diagonally dominant with rows shuffled: well conditioned, but the large elements are off
// the diagonal, so the eliminations must exchange rows to find them.
Matrix well_conditioned(int n, std::mt19937& random) {
  std::uniform_real_distribution<double> entry(-1, 1);
  Matrix a(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = entry(random);
  for (int i = 0; i < n; ++i) a[i][i] += (a[i][i] < 0 ? -1 : 1) * n;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  Matrix shuffled(n, n);
  for (int i = 0; i < n; ++i) std::copy(a[order[static_cast<size_t>(i)]], a[order[static_cast<size_t>(i)]] + n, shuffled[i]);
  return shuffled;
}

long double norm_inf(const Matrix& a) {
  long double best = 0;
  for (int i = 0; i < a.rows(); ++i) {
    long double s = 0;
    for (int j = 0; j < a.cols(); ++j) s += std::fabs(a[i][j]);
    best = std::max(best, s);
  }
  return best;
}

long double norm_inf(const Vector& v) {
  long double best = 0;
  for (long double x : v) best = std::max(best, std::fabs(x));
  return best;
}

// |b - A·x|inf / (|A|inf·|x|inf), the residual summed in 128 bits.
long double relative_residual(const Matrix& a, const Vector& x, const Vector& b) {
  long double worst = 0;
  for (int i = 0; i < a.rows(); ++i) {
    Quad r = b[static_cast<size_t>(i)];
    for (int j = 0; j < a.cols(); ++j) r -= static_cast<Quad>(a[i][j]) * static_cast<Quad>(x[static_cast<size_t>(j)]);
    worst = std::max(worst, static_cast<long double>(quad_abs(r)));
  }
  return worst / (norm_inf(a) * norm_inf(x));
}

TEST_F(MatrixTest, RandomSystemsSolveToASmallResidual) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> entry(-10, 10);
  for (int n : {1, 2, 3, 5, 10, 50, 200}) {
    const Matrix a = well_conditioned(n, random);
    Vector b(static_cast<size_t>(n));
    for (long double& v : b) v = entry(random);
    for (Method m : kMethods) {
      SCOPED_TRACE(std::to_string(n) + " " + name(m));
      use(m);
      long double det = 0;
      const auto x = lib.SolveLinear(a, b, det);
      ASSERT_TRUE(x);
      EXPECT_LT(relative_residual(a, *x, b), 1e-16L);
      EXPECT_TRUE(std::isfinite(det) && det != 0);
    }
  }
}

TEST_F(MatrixTest, InverseTimesTheMatrixIsTheIdentity) {
  std::mt19937 random(11);
  for (int n : {1, 2, 3, 5, 10, 50, 200}) {
    SCOPED_TRACE(n);
    const Matrix a = well_conditioned(n, random);
    long double det = 0;
    const auto inv = lib.MatInverse(a, det);
    ASSERT_TRUE(inv);
    long double worst = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        Quad s = i == j ? -1 : 0;
        for (int k = 0; k < n; ++k) s += static_cast<Quad>((*inv)[i][k]) * static_cast<Quad>(a[k][j]);
        worst = std::max(worst, static_cast<long double>(quad_abs(s)));
      }
    EXPECT_LT(worst, 1e-16L);
    // The determinant of the same elimination, and of the determinant routine, agree.
    EXPECT_NEAR(lib.MatDeterminant(a) / det, 1, 1e-15L);
  }
}

// Without pivoting the pivot 1e-20 turns the second row into -1e20 and loses x1 entirely.
TEST_F(MatrixTest, TinyPivotIsExchangedAway) {
  const Matrix a{{1e-20L, 1}, {1, 1}};
  for (Method m : kMethods) {
    SCOPED_TRACE(name(m));
    use(m);
    long double det = 0;
    const auto x = lib.SolveLinear(a, {1, 2}, det);
    ASSERT_TRUE(x);
    // x = (1/(1-1e-20), (1-2e-20)/(1-1e-20)): both 1 to within the extended unit.
    EXPECT_NEAR((*x)[0], 1, 2 * kUnit);
    EXPECT_NEAR((*x)[1], 1, 2 * kUnit);
    EXPECT_NEAR(det, -1, 2 * kUnit);
  }
  long double det = 0;
  const auto inv = lib.MatInverse(a, det);
  ASSERT_TRUE(inv);
  // A^-1 = [[1, -1], [-1, 1e-20]] / (1e-20 - 1)
  EXPECT_NEAR((*inv)[0][0], -1, 2 * kUnit);
  EXPECT_NEAR((*inv)[0][1], 1, 2 * kUnit);
  EXPECT_NEAR((*inv)[1][0], 1, 2 * kUnit);
  EXPECT_NEAR((*inv)[1][1] / -1e-20L, 1, 4 * kUnit);
  EXPECT_NEAR(lib.MatDeterminant(a), -1, 2 * kUnit);
}

// The exact inverse of the n×n Hilbert matrix (1-based):
// (-1)^(i+j) (i+j-1) C(n+i-1, n-j) C(n+j-1, n-i) C(i+j-2, i-1)^2, integers below 2^63 for
// n <= 10.
long double binomial(int n, int k) {
  long double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return std::round(r);
}

long double hilbert_condition_inf(int n) {
  long double h_norm = 0, inv_norm = 0;
  for (int j = 1; j <= n; ++j) h_norm += 1.0L / j;  // the first row is the largest
  for (int i = 1; i <= n; ++i) {
    long double row = 0;
    for (int j = 1; j <= n; ++j) {
      const long double c = binomial(i + j - 2, i - 1);
      row += (i + j - 1) * binomial(n + i - 1, n - j) * binomial(n + j - 1, n - i) * c * c;
    }
    inv_norm = std::max(inv_norm, row);
  }
  return h_norm * inv_norm;
}

TEST_F(MatrixTest, HilbertErrorStaysWithinItsConditionNumber) {
  // cond_inf of H3 = 11/6 · 408 and of H4 = 25/12 · 13620, from their integer inverses,
  // check the closed form itself.
  EXPECT_NEAR(hilbert_condition_inf(3) / 748, 1, 1e-17L);
  EXPECT_NEAR(hilbert_condition_inf(4) / 28375, 1, 1e-17L);
  for (int n = 2; n <= 10; ++n) {
    Matrix h(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) h[i][j] = 1.0L / (i + j + 1);
    // b = H·1 in 128 bits, so that x = 1 up to the rounding of b.
    Vector b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      Quad s = 0;
      for (int j = 0; j < n; ++j) s += h[i][j];
      b[static_cast<size_t>(i)] = static_cast<long double>(s);
    }
    // No more digits lost than the condition number takes (measured: 0.01 to 0.22 of it).
    const long double bound = kUnit * hilbert_condition_inf(n);
    for (Method m : kMethods) {
      SCOPED_TRACE(std::to_string(n) + " " + name(m));
      use(m);
      long double det = 0;
      const auto x = lib.SolveLinear(h, b, det);
      ASSERT_TRUE(x);
      long double error = 0;
      for (long double v : *x) error = std::max(error, std::fabs(v - 1));
      EXPECT_LE(error, bound);
      // Still a small residual: the error is the condition's, not the method's.
      EXPECT_LT(relative_residual(h, *x, b), 1e-17L);
    }
  }
}

}  // namespace
}  // namespace kvtf::matrix_testing
