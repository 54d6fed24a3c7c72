// The routines without elimination: element-wise sums and scaling, transpose, trace,
// identity, products with the error slot, and powers against repeated products and the
// Fibonacci numbers.
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "tests/matrix/matrix_fixture.h"

namespace kvtf::matrix_testing {
namespace {

const Matrix kA{{1, 2}, {3, 4}};
const Matrix kB{{5, 6}, {7, 8}};

TEST_F(MatrixTest, ElementwiseRoutinesWorkOverTheWholeShape) {
  EXPECT_EQ(lib.MatAdd(kA, kB), (Matrix{{6, 8}, {10, 12}}));
  EXPECT_EQ(lib.MatSub(kA, kB), (Matrix{{-4, -4}, {-4, -4}}));
  EXPECT_EQ(lib.MatAddScaled(kA, kB, 0.5L), (Matrix{{3.5L, 5}, {6.5L, 8}}));
  EXPECT_EQ(lib.MatScale(kA, -2), (Matrix{{-2, -4}, {-6, -8}}));
  EXPECT_EQ(lib.MatTranspose(Matrix{{1, 2, 3}, {4, 5, 6}}), (Matrix{{1, 4}, {2, 5}, {3, 6}}));
  EXPECT_EQ(lib.MatTrace(kA), 5);
  EXPECT_EQ(lib.MatIdentity(3, 2.5L), (Matrix{{2.5L, 0, 0}, {0, 2.5L, 0}, {0, 0, 2.5L}}));
  EXPECT_EQ(lib.MatIdentity(0, 1), Matrix());
}

// The scaled sum is formed in extended precision: 1 + 2^-30·2^-30 keeps its last bit,
// which double would lose.
TEST_F(MatrixTest, ScaledSumKeepsExtendedPrecision) {
  const long double small = std::ldexp(1.0L, -30);
  const Matrix r = lib.MatAddScaled(Matrix{{1}}, Matrix{{small}}, small);
  EXPECT_EQ(r[0][0], 1 + std::ldexp(1.0L, -60));
}

// Shapes are the callers' to check; a routine called with a wrong shape refuses instead of
// reading past a row.
TEST_F(MatrixTest, WrongShapesAreRefusedNotRead) {
  const Matrix wide{{1, 2, 3}, {4, 5, 6}};
  EXPECT_THROW(lib.MatAdd(kA, wide), std::invalid_argument);
  EXPECT_THROW(lib.MatSub(wide, kA), std::invalid_argument);
  EXPECT_THROW(lib.MatAddScaled(kA, wide, 1), std::invalid_argument);
  EXPECT_THROW(lib.MatTrace(wide), std::invalid_argument);
  EXPECT_THROW(lib.MatPower(wide, 2), std::invalid_argument);
  EXPECT_THROW(lib.MatDeterminant(wide), std::invalid_argument);
  EXPECT_THROW(lib.MatInverseOnly(wide), std::invalid_argument);
  EXPECT_THROW(lib.MatLU(wide), std::invalid_argument);
  long double det = 0;
  EXPECT_THROW(lib.SolveLinear(kA, {1, 2, 3}, det), std::invalid_argument);
  EXPECT_THROW((Matrix{{1, 2}, {3}}), std::invalid_argument);
}

TEST_F(MatrixTest, ProductOfFittingShapes) {
  EXPECT_EQ(lib.MatMul(kA, kB), (Matrix{{19, 22}, {43, 50}}));
  EXPECT_EQ(lib.MatMul(Matrix{{1, 2, 3}}, Matrix{{4}, {5}, {6}}), (Matrix{{32}}));
  EXPECT_EQ(lib.MatMul(Matrix{{4}, {5}}, Matrix{{1, 2}}), (Matrix{{4, 8}, {5, 10}}));
  EXPECT_EQ(lib.error().code, 0);
}

TEST_F(MatrixTest, ProductOfUnfitShapesSetsTheErrorSlot) {
  EXPECT_FALSE(lib.MatMul(Matrix{{1, 2, 3}}, kA));
  EXPECT_EQ(lib.error().code, 12);
  EXPECT_EQ(lib.error().text, "MATRIX_MUL:");
  lib.clearError();
  EXPECT_EQ(lib.error().code, 0);
}

// Each element sums its terms in extended precision: 2^64 + 1 - 2^64 survives, which it
// would not in double.
TEST_F(MatrixTest, ProductSumsInExtendedPrecision) {
  const long double big = 18446744073709551616.0L;  // 2^64
  const auto r = lib.MatMul(Matrix{{1, 1, 1}}, Matrix{{big / 2}, {1}, {-big / 2}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[0][0], 1);
}

// Fibonacci: [[1,1],[1,0]]^k = [[F(k+1), F(k)], [F(k), F(k-1)]], exact while F(k+1) fits
// the 64-bit mantissa (k <= 91), whatever order the products are formed in.
TEST_F(MatrixTest, PowerMatchesFibonacciNumbers) {
  uint64_t f[93] = {0, 1};
  for (int i = 2; i < 93; ++i) f[i] = f[i - 1] + f[i - 2];
  const Matrix q{{1, 1}, {1, 0}};
  for (uint32_t k : {1u, 2u, 3u, 7u, 8u, 31u, 64u, 90u, 91u}) {
    SCOPED_TRACE(k);
    const Matrix p = lib.MatPower(q, k);
    EXPECT_EQ(p[0][0], static_cast<long double>(f[k + 1]));
    EXPECT_EQ(p[0][1], static_cast<long double>(f[k]));
    EXPECT_EQ(p[1][1], static_cast<long double>(f[k - 1]));
  }
  EXPECT_EQ(lib.MatPower(q, 0), lib.MatIdentity(2, 1));
}

TEST_F(MatrixTest, PowerAgreesWithRepeatedProducts) {
  const Matrix m{{1, -2, 0}, {3, 1, 1}, {0, 2, -1}};  // small integers: every product exact
  Matrix repeated = m;
  for (uint32_t k = 2; k <= 12; ++k) {
    repeated = *lib.MatMul(repeated, m);
    EXPECT_EQ(lib.MatPower(m, k), repeated) << k;
  }
}

// Squaring and multiplying needs about 60 products for a degree near 2^31, so even the
// largest degree answers at once.
TEST_F(MatrixTest, PowerOfLargeDegreeAnswersAtOnce) {
  const Matrix shear{{1, 1}, {0, 1}};
  EXPECT_EQ(lib.MatPower(shear, 1000000000u), (Matrix{{1, 1e9L}, {0, 1}}));
  EXPECT_EQ(lib.MatPower(shear, 4294967295u), (Matrix{{1, 4294967295.0L}, {0, 1}}));
  EXPECT_EQ(lib.MatPower(lib.MatIdentity(3, -1), 2147483647u), lib.MatIdentity(3, -1));
}

}  // namespace
}  // namespace kvtf::matrix_testing
