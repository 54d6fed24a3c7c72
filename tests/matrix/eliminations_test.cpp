// Determinant, inverse, LU and the linear solver on small matrices with known answers:
// exchanges, singular matrices, the sign of the determinant (against exact integer
// determinants by fraction-free elimination) and the Crout factors.
#include <cstdint>
#include <random>
#include <string>

#include "tests/matrix/matrix_fixture.h"

namespace kvtf::matrix_testing {
namespace {

TEST_F(MatrixTest, DeterminantOfSmallMatrices) {
  struct Row {
    Matrix a;
    long double det;
  };
  const Row rows[] = {
      {Matrix{{0, 1}, {1, 0}}, -1},          // one row exchange
      {Matrix{{1, 2}, {2, 4}}, 0},           // singular
      {Matrix{{2, 1}, {1, 3}}, 5},           // the diagonal is the larger: no exchange
      {Matrix{{1, 3}, {2, 1}}, -5},          // 2 > 1: exchanged
      {Matrix{{0, 0}, {0, 0}}, 0},
      {Matrix{{7}}, 7},
      {Matrix{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, 24},
      {Matrix{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, -1},
      {Matrix(), 1},                          // the empty product
  };
  for (const Row& r : rows) EXPECT_EQ(lib.MatDeterminant(r.a), r.det) << ::testing::PrintToString(r.a);
}

// Exact determinant of a small integer matrix (Bareiss: every division is exact; the minors
// of 7×7 matrices with entries up to 4 stay far below 2^63).
int64_t exact_determinant(std::vector<std::vector<int64_t>> m) {
  const size_t n = m.size();
  int64_t previous = 1;
  int sign = 1;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (m[k][k] == 0) {
      size_t r = k + 1;
      while (r < n && m[r][k] == 0) ++r;
      if (r == n) return 0;
      std::swap(m[k], m[r]);
      sign = -sign;
    }
    for (size_t i = k + 1; i < n; ++i)
      for (size_t j = k + 1; j < n; ++j) m[i][j] = (m[i][j] * m[k][k] - m[i][k] * m[k][j]) / previous;
    previous = m[k][k];
  }
  return sign * m[n - 1][n - 1];
}

// Random small integer matrices, many with zeros and repeated rows: the sign, the
// exchanges and the singular cases against the exact value.
TEST_F(MatrixTest, DeterminantMatchesExactIntegerDeterminants) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> size(1, 7), entry(-4, 4), coin(0, 5);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = size(random);
    Matrix a(n, n);
    std::vector<std::vector<int64_t>> exact(static_cast<size_t>(n), std::vector<int64_t>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int v = coin(random) == 0 ? 0 : entry(random);
        a[i][j] = v;
        exact[static_cast<size_t>(i)][static_cast<size_t>(j)] = v;
      }
    if (n > 2 && coin(random) == 0) {  // a repeated row: singular
      for (int j = 0; j < n; ++j) {
        a[n - 1][j] = a[0][j];
        exact[static_cast<size_t>(n - 1)][static_cast<size_t>(j)] = exact[0][static_cast<size_t>(j)];
      }
    }
    const long double want = static_cast<long double>(exact_determinant(exact));
    const long double got = lib.MatDeterminant(a);
    SCOPED_TRACE(::testing::PrintToString(a));
    if (want == 0)
      EXPECT_LE(std::fabs(got), 1e-15L);
    else
      EXPECT_NEAR(got / want, 1, 1e-16L) << "det " << static_cast<double>(got) << " want " << static_cast<double>(want);
  }
}

TEST_F(MatrixTest, InverseAndItsDeterminant) {
  long double det = 0;
  auto inv = lib.MatInverse(Matrix{{2, 0}, {0, 4}}, det);
  ASSERT_TRUE(inv);
  EXPECT_EQ(*inv, (Matrix{{0.5L, 0}, {0, 0.25L}}));
  EXPECT_EQ(det, 8);

  inv = lib.MatInverse(Matrix{{0, 1}, {1, 0}}, det);
  ASSERT_TRUE(inv);
  EXPECT_EQ(*inv, (Matrix{{0, 1}, {1, 0}}));
  EXPECT_EQ(det, -1);

  inv = lib.MatInverse(Matrix{{1, 2}, {3, 4}}, det);
  ASSERT_TRUE(inv);
  EXPECT_NEAR(det, -2, 1e-18L);
  const Matrix want{{-2, 1}, {1.5L, -0.5L}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR((*inv)[i][j], want[i][j], 1e-18L);
}

TEST_F(MatrixTest, SingularMatrixHasNoInverse) {
  long double det = 42;
  for (const Matrix& a : {Matrix{{1, 2}, {2, 4}}, Matrix{{0, 0}, {0, 0}}, Matrix{{0, 1}, {0, 2}},
                          Matrix{{1, 1, 1}, {1, 1, 2}, {1, 1, 3}}}) {
    EXPECT_FALSE(lib.MatInverse(a, det)) << ::testing::PrintToString(a);
    EXPECT_FALSE(lib.MatInverseOnly(a));
  }
  EXPECT_EQ(det, 42);  // untouched
}

Matrix product(const Matrix& a, const Matrix& b) { return *TMatrixLib().MatMul(a, b); }

TEST_F(MatrixTest, CroutFactorsOfAKnownMatrix) {
  const auto f = lib.MatLU(Matrix{{4, 3}, {6, 3}});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->L, (Matrix{{4, 0}, {6, -1.5L}}));
  EXPECT_EQ(f->U, (Matrix{{1, 0.75L}, {0, 1}}));
  EXPECT_TRUE(f->rowExchanges.empty());
}

// Rows are exchanged only at a zero pivot, and then L·U is A with those rows exchanged.
TEST_F(MatrixTest, CroutExchangesRowsOnlyAtAZeroPivot) {
  struct Row {
    Matrix a;
    std::vector<Exchange> exchanges;
  };
  const Row rows[] = {
      {Matrix{{0, 1}, {1, 0}}, {{0, 1}}},
      {Matrix{{0, 2, 1}, {0, 1, 3}, {5, 1, 1}}, {{0, 2}}},
      {Matrix{{1, 2, 3}, {2, 4, 7}, {3, 5, 1}}, {{1, 2}}},  // zero pivot at step 1
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(r.a));
    const auto f = lib.MatLU(r.a);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rowExchanges, r.exchanges);
    Matrix exchanged = r.a;
    for (const Exchange& e : f->rowExchanges) exchanged.swap_rows(e.first, e.second);
    const Matrix lu = product(f->L, f->U);
    const int n = r.a.rows();
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(f->U[i][i], 1);
      for (int j = 0; j < n; ++j) {
        if (j > i) {
          EXPECT_EQ(f->L[i][j], 0);
        }
        if (j < i) {
          EXPECT_EQ(f->U[i][j], 0);
        }
        EXPECT_NEAR(lu[i][j], exchanged[i][j], 1e-18L) << i << "," << j;
      }
    }
  }
}

// A small pivot that is not zero stays: these are A's own factors (L·U then loses the 1 of
// the corner to cancellation, as any LU without pivoting of this matrix does).
TEST_F(MatrixTest, CroutKeepsASmallPivot) {
  const auto f = lib.MatLU(Matrix{{1e-20L, 1}, {1, 1}});
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->rowExchanges.empty());
  EXPECT_EQ(f->L[0][0], 1e-20L);
  EXPECT_EQ(f->L[1][0], 1);
  EXPECT_NEAR(f->U[0][1] / 1e20L, 1, 1e-18L);
  EXPECT_NEAR(f->L[1][1] / -1e20L, 1, 1e-18L);
}

TEST_F(MatrixTest, CroutOfASingularMatrixFails) {
  for (const Matrix& a : {Matrix{{1, 1}, {1, 1}}, Matrix{{0, 0}, {0, 1}}, Matrix{{0, 1}, {0, 2}}})
    EXPECT_FALSE(lib.MatLU(a)) << ::testing::PrintToString(a);
}

TEST_F(MatrixTest, SolveNeedsARowExchangeByBothMethods) {
  for (Method m : kMethods) {
    SCOPED_TRACE(name(m));
    use(m);
    long double det = 0;
    const auto x = lib.SolveLinear(Matrix{{0, 1}, {1, 0}}, {3, 4}, det);
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (Vector{4, 3}));
    EXPECT_EQ(det, -1);

    const auto y = lib.SolveLinear(Matrix{{2, 3}, {1, -1}}, {5, 0}, det);
    ASSERT_TRUE(y);
    EXPECT_NEAR((*y)[0], 1, 1e-18L);
    EXPECT_NEAR((*y)[1], 1, 1e-18L);
    EXPECT_NEAR(det, -5, 1e-17L);
  }
}

TEST_F(MatrixTest, SingularSystemGivesNoSolutionByBothMethods) {
  for (Method m : kMethods) {
    SCOPED_TRACE(name(m));
    use(m);
    long double det = 42;
    EXPECT_FALSE(lib.SolveLinear(Matrix{{0, 0}, {1, 1}}, {1, 1}, det));
    EXPECT_FALSE(lib.SolveLinear(Matrix{{1, 2}, {2, 4}}, {1, 2}, det));
    EXPECT_EQ(det, 42);  // not set
  }
}

// A column with no pivot at or below the diagonal is exchanged with a later one and
// recorded; the matrix is singular then, so the solve still ends without a solution.
TEST_F(MatrixTest, ColumnExchangeIsRecordedAndTheSolveStillFails) {
  for (Method m : kMethods) {
    SCOPED_TRACE(name(m));
    use(m);
    long double det = 0;
    EXPECT_FALSE(lib.SolveLinear(Matrix{{0, 1}, {0, 2}}, {1, 2}, det));
    EXPECT_EQ(lib.columnExchanges(), (std::vector<Exchange>{{0, 1}}));
    // The next solve starts a new record.
    EXPECT_TRUE(lib.SolveLinear(Matrix{{1, 0}, {0, 1}}, {1, 2}, det));
    EXPECT_TRUE(lib.columnExchanges().empty());
  }
}

TEST_F(MatrixTest, OneByOneAndEmptySystems) {
  for (Method m : kMethods) {
    use(m);
    long double det = 0;
    EXPECT_EQ(lib.SolveLinear(Matrix{{4}}, {2}, det), (Vector{0.5L}));
    EXPECT_EQ(det, 4);
    EXPECT_EQ(lib.SolveLinear(Matrix(), {}, det), Vector());
    EXPECT_EQ(det, 1);
  }
}

}  // namespace
}  // namespace kvtf::matrix_testing
