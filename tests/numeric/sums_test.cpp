// Sums and products: closed forms, empty ranges at every level, 32-bit bounds at their
// edges, formula bounds truncated or refused, the order of the nested indices, length
// mismatches, progress, faults, and the cells put back.
#include <cstdint>
#include <limits>
#include <span>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using L = long double;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct SumCase {
  const char* formula;
  int32_t n0, n1;
  L expected;
};

// Closed forms: sum n = N(N+1)/2, sum n^2 = N(N+1)(2N+1)/6.
const SumCase kSum1[] = {
    {"qn", 1, 10, 55},
    {"qn", 5, 1, 0},  // the bounds 5.9 and 1.2 of the calculator, truncated
    {"qn^2", 1, 1000, 1000.0L * 1001 * 2001 / 6},
    {"qn", -1000, 1000, 0},
    {"qn", 7, 7, 7},
    {"1", kMax - 4, kMax, 5},  // a counter of 32 bits would never pass kMax
    {"qn", kMax - 1, kMax, 2.0L * kMax - 1},
    {"qn", kMin, kMin + 2, 3.0L * kMin + 3},
    {"1", kMax, kMin, 0},
};

TEST_F(NumericTest, Sum1MatchesClosedForms) {
  for (const SumCase& c : kSum1) {
    const Compiled f(c.formula);
    const std::string before = cell_bits();
    EXPECT_EQ(guarded([&] { return lib_.Sum1(f, &cells().qn, c.n0, c.n1); }), c.expected)
        << c.formula << " from " << c.n0 << " to " << c.n1;
    EXPECT_EQ(cell_bits(), before);
  }
}

// n outer, k inner, m innermost; each empty range contributes 0. Formulas whose value
// changes when two indices trade places.
TEST_F(NumericTest, NestedSumsMatchClosedForms) {
  Cells& c = cells();
  const Compiled f2("qn*qk^2"), f3("qn*qk^2*qm^3");
  const std::string before = cell_bits();
  struct Case {
    int32_t n0, n1, k0, k1, m0, m1;
    L sum2, sum3;
  };
  // sum n (1..3) = 6, sum k^2 (1..4) = 30, sum m^3 (1..2) = 9
  for (const Case& s : {Case{1, 3, 1, 4, 1, 2, 6 * 30, 6 * 30 * 9}, Case{1, 3, 4, 1, 1, 2, 0, 0},
                        Case{3, 1, 1, 4, 1, 2, 0, 0}, Case{1, 3, 1, 4, 2, 1, 6 * 30, 0}}) {
    EXPECT_EQ(guarded([&] { return lib_.Sum2(f2, &c.qn, &c.qk, s.n0, s.n1, s.k0, s.k1); }), s.sum2);
    EXPECT_EQ(guarded([&] {
                return lib_.Sum3(f3, &c.qn, &c.qk, &c.qm, s.n0, s.n1, s.k0, s.k1, s.m0, s.m1);
              }),
              s.sum3);
    EXPECT_EQ(cell_bits(), before);
  }
  // Inner counters end at the 32-bit edges too.
  const Compiled one("1");
  EXPECT_EQ(guarded([&] { return lib_.Sum2(one, &c.qn, &c.qk, kMax - 1, kMax, kMax - 2, kMax); }), 6);
  EXPECT_EQ(guarded([&] {
              return lib_.Sum3(one, &c.qn, &c.qk, &c.qm, kMin, kMin + 1, kMax, kMax, kMax - 1, kMax);
            }),
            4);
  EXPECT_EQ(cell_bits(), before);
}

// The last index is the outermost loop with numeric bounds, the first with formula bounds:
// probe() sees 10*j1 + j2 in loop order.
TEST_F(NumericTest, IndexOrderOfNestedLevels) {
  Cells& c = cells();
  const Compiled f("probe(10*qj1+qj2)"), one("1"), two("2"), three("3");
  const int32_t lower[] = {1, 1};
  const int32_t upper[] = {3, 2};
  EXPECT_EQ(guarded([&] { return lib_.SumN(lower, f, std::span(c.qj, 2), upper); }),
            11 + 21 + 31 + 12 + 22 + 32);
  std::vector<L> order;
  for (const ProbeRecord& r : probe_records()) order.push_back(r.value);
  EXPECT_EQ(order, (std::vector<L>{11, 21, 31, 12, 22, 32}));

  const Formula bounds[] = {one, three, one, two};
  const std::string before = cell_bits();
  EXPECT_EQ(guarded([&] { return lib_.ProductNF(bounds, f, std::span(c.qj, 2)); }),
            11.0L * 12 * 21 * 22 * 31 * 32);
  EXPECT_EQ(cell_bits(), before);
  order.clear();
  for (const ProbeRecord& r : probe_records()) order.push_back(r.value);
  EXPECT_EQ(std::vector<L>(order.begin() + 6, order.end()),
            (std::vector<L>{11, 12, 21, 22, 31, 32}));
}

// An empty range at any level: 0 for a sum, 1 for a product; nothing evaluated.
TEST_F(NumericTest, EmptyLevelsGiveZeroOrOne) {
  Cells& c = cells();
  const Compiled f("tally(qj1+qj2+qj3)"), one("1"), two("2"), minus("-1");
  for (int empty = 0; empty < 3; ++empty) {
    int32_t lower[] = {1, 1, 1};
    int32_t upper[] = {2, 2, 2};
    upper[empty] = 0;
    Formula bounds[] = {one, two, one, two, one, two};
    bounds[2 * empty] = two;
    bounds[2 * empty + 1] = minus;
    const std::string before = cell_bits();
    evaluations = 0;
    EXPECT_EQ(guarded([&] { return lib_.SumN(lower, f, std::span(c.qj, 3), upper); }), 0) << empty;
    EXPECT_EQ(guarded([&] { return lib_.ProductN(lower, f, std::span(c.qj, 3), upper); }), 1) << empty;
    EXPECT_EQ(guarded([&] { return lib_.SumNF(bounds, f, std::span(c.qj, 3)); }), 0) << empty;
    EXPECT_EQ(guarded([&] { return lib_.ProductNF(bounds, f, std::span(c.qj, 3)); }), 1) << empty;
    EXPECT_EQ(evaluations.load(), 0);
    EXPECT_EQ(cell_bits(), before);
  }
}

TEST_F(NumericTest, NestedProductsAndSumsMatchClosedForms) {
  Cells& c = cells();
  const Compiled f("qj1*qj2"), one("1"), j1("qj1"), six("6");
  const int32_t lower[] = {1, 1};
  const int32_t upper[] = {6, 3};
  // sum j1 (1..6) * sum j2 (1..3) = 21 * 6; product = 6!^3 * (3!)^6
  EXPECT_EQ(guarded([&] { return lib_.SumN(lower, f, std::span(c.qj, 2), upper); }), 21 * 6);
  EXPECT_EQ(guarded([&] { return lib_.ProductN(lower, f, std::span(c.qj, 2), upper); }),
            720.0L * 720 * 720 * 46656);
  // j2 from 1 to j1: sum over j1 of j1 * j1(j1+1)/2 for j1 = 1..6 = 1+6+18+40+75+126
  const Formula bounds[] = {one, six, one, j1};
  EXPECT_EQ(guarded([&] { return lib_.SumNF(bounds, f, std::span(c.qj, 2)); }), 266);
}

TEST_F(NumericTest, MismatchedLengthsGiveTheHeaderResultsWithoutEvaluating) {
  Cells& c = cells();
  const Compiled f("tally(1)"), one("1");
  const int32_t two[] = {1, 1};
  const int32_t three[] = {2, 2, 2};
  const Formula three_bounds[] = {one, one, one};
  EXPECT_EQ(guarded([&] { return lib_.SumN(two, f, std::span(c.qj, 3), three); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.SumN(three, f, std::span(c.qj, 3), two); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.ProductN(two, f, std::span(c.qj, 3), three); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.ProductN(three, f, std::span(c.qj, 2), three); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.SumNF(three_bounds, f, std::span(c.qj, 2)); }), 0);
  EXPECT_EQ(guarded([&] { return lib_.ProductNF(three_bounds, f, std::span(c.qj, 2)); }), 1);
  EXPECT_EQ(evaluations.load(), 0);
}

// Formula bounds are truncated toward zero; a value that is not a number, infinite or
// outside the 32-bit range after truncation faults as an invalid operation.
TEST_F(NumericTest, FormulaBoundsAreTruncatedOrRefused) {
  Cells& c = cells();
  const Compiled f("qj1"), low("qc"), high("qd");
  const Formula bounds[] = {low, high};
  constexpr L kNaN = std::numeric_limits<L>::quiet_NaN();
  constexpr L kInf = std::numeric_limits<L>::infinity();
  struct Case {
    L low, high;
    bool faults;
    L sum;
  };
  const Case cases[] = {
      {1, 5, false, 15},
      {5.9L, 1.2L, false, 0},
      {1.9L, 3.9L, false, 6},
      {-2.7L, 2.7L, false, 0},
      {-3.5L, -1.5L, false, -6},
      {2147483646, 2147483647.99L, false, 2.0L * kMax - 1},
      {-2147483648.99L, -2147483647.5L, false, 2.0L * kMin + 1},
      {1, 2147483648.0L, true, 0},
      {-2147483649.0L, 1, true, 0},
      {1, 1e30L, true, 0},
      {kNaN, 1, true, 0},
      {1, kNaN, true, 0},
      {1, kInf, true, 0},
      {-kInf, 1, true, 0},
  };
  for (const Case& k : cases) {
    c.qc = k.low;
    c.qd = k.high;
    const auto sum = [&] { return lib_.SumNF(bounds, f, std::span(c.qj, 1)); };
    const auto product = [&] { return lib_.ProductNF(bounds, f, std::span(c.qj, 1)); };
    const std::string what = std::to_string(static_cast<double>(k.low)) + " .. " +
                             std::to_string(static_cast<double>(k.high));
    if (k.faults) {
      EXPECT_THROW(guarded(sum), InvalidOperation) << what;
      EXPECT_THROW(guarded(product), InvalidOperation) << what;
    } else {
      EXPECT_EQ(guarded(sum), k.sum) << what;
    }
  }
}

// A fault of the formula ends every sum as that fault, the triple sum included: no partial
// sum comes back as a result.
TEST_F(NumericTest, AFaultOfTheFormulaEndsEverySum) {
  Cells& c = cells();
  const Compiled f1("1/(qn-3)"), f2("1/(qk-3)"), f3("1/(qm-3)");
  EXPECT_THROW(guarded([&] { return lib_.Sum1(f1, &c.qn, 1, 5); }), DivisionByZero);
  EXPECT_THROW(guarded([&] { return lib_.Sum2(f2, &c.qn, &c.qk, 1, 5, 1, 5); }), DivisionByZero);
  EXPECT_THROW(guarded([&] { return lib_.Sum3(f3, &c.qn, &c.qk, &c.qm, 1, 5, 1, 5, 1, 5); }),
               DivisionByZero);
  const Compiled g("1/(qj2-3)");
  const int32_t lower[] = {1, 1};
  const int32_t upper[] = {5, 5};
  EXPECT_THROW(guarded([&] { return lib_.SumN(lower, g, std::span(c.qj, 2), upper); }), DivisionByZero);
  const Compiled big("1e4000*qj1");  // overflows the extended range when multiplied up
  EXPECT_THROW(guarded([&] { return lib_.ProductN(lower, big, std::span(c.qj, 2), upper); }), Overflow);
}

// Progress: each evaluation of step i of the outermost index sees the value reported after
// step i-1, 100(i-1-lower)/(upper-lower); the end leaves 100; equal bounds leave 0.
TEST_F(NumericTest, SumsReportProgressAfterEachOuterStep) {
  Cells& c = cells();
  const Compiled f("probe(qn)");
  TMathLib::progress = 42;
  guarded([&] { return lib_.Sum1(f, &c.qn, 3, 7); });
  const auto seen = probe_records();
  ASSERT_EQ(seen.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].progress, i == 0 ? 0.0 : 100.0 * (i - 1) / 4) << "n = " << 3 + i;
  }
  EXPECT_EQ(TMathLib::progress.load(), 100.0);

  const Compiled g("qn+qk+qm");
  guarded([&] { return lib_.Sum3(g, &c.qn, &c.qk, &c.qm, -2, 2, 1, 3, 1, 3); });
  EXPECT_EQ(TMathLib::progress.load(), 100.0);
  guarded([&] { return lib_.Sum2(g, &c.qn, &c.qk, 5, 5, 1, 3); });
  EXPECT_EQ(TMathLib::progress.load(), 0.0);

  const Compiled h("probe(qj2)");
  const int32_t lower[] = {1, 10};
  const int32_t upper[] = {2, 12};
  guarded([&] { return lib_.SumN(lower, h, std::span(c.qj, 2), upper); });
  const auto nested = probe_records();
  ASSERT_EQ(nested.size(), 5u + 6u);
  EXPECT_EQ(nested[5 + 2].progress, 0.0);   // qj2 = 11 sees the value after step 10
  EXPECT_EQ(nested[5 + 4].progress, 50.0);  // qj2 = 12 the value after step 11
  EXPECT_EQ(TMathLib::progress.load(), 100.0);

  // Formula bounds report nothing.
  TMathLib::progress = 42;
  const Compiled one("1"), two("2");
  const Formula bounds[] = {one, two};
  guarded([&] { return lib_.SumNF(bounds, h, std::span(c.qj, 1)); });
  EXPECT_EQ(TMathLib::progress.load(), 42.0);
}

}  // namespace
}  // namespace kvtf::numeric_testing
