// The matrix routines against the same eliminations written plainly in C++ long double
// (rows as vectors, partial pivoting, the same scaling by the reciprocal pivot): solving
// A·x = b by Gauss and by Gauss-Jordan elimination and inverting A, for n = 10, 50, 200, with the
// growth from one size to the next beside the O(n^3) it should follow. Each call copies
// its input, as the routines take theirs by value. Run build/bin/matrix_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "matrix/matrix_lib.h"
#include "numeric/math_lib.h"

namespace {

using namespace kvtf;

using Rows = std::vector<std::vector<long double>>;

// Consecutive sizes grow 5 and then 4 times, so O(n^3) predicts time ratios of 125 and then 64.
constexpr int kSizes[] = {10, 50, 200};

// Diagonally dominant with the rows shuffled: well conditioned, and every step exchanges.
Rows system_matrix(int n) {
  // Seeding with n gives each size the same matrix on every run, and the library runs and the
  // plain runs of one size see identical input.
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_real_distribution<double> entry(-1, 1);
  Rows a(static_cast<size_t>(n), std::vector<long double>(static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i][j] = entry(random);
    // Each off-diagonal entry is below 1 in magnitude, so the n - 1 of them sum to less than n -
    // 1, and adding n to the diagonal makes it outweigh the rest of its row.
    a[i][i] += n;
  }
  // The shuffle draws from the same engine after the entries, so it is as deterministic as they
  // are.
  std::shuffle(a.begin(), a.end(), random);
  return a;
}

std::vector<long double> right_side(int n) {
  std::vector<long double> b(static_cast<size_t>(n));
  // The right side is 1, 2, ..., n.
  std::iota(b.begin(), b.end(), 1.0L);
  return b;
}

Matrix as_matrix(const Rows& rows) { return Matrix::from_rows(rows); }

// ---- The plain eliminations ---------------------------------------------------------------

void pivot_rows(Rows& a, int k, std::vector<long double>* b, Rows* r) {
  const int n = static_cast<int>(a.size());
  int best = k;
  for (int i = k + 1; i < n; ++i)
    if (std::fabs(a[i][k]) > std::fabs(a[best][k])) best = i;
  // When row k already holds the largest entry, nothing moves.
  if (best == k) return;
  std::swap(a[k], a[best]);
  if (b) std::swap((*b)[k], (*b)[best]);
  if (r) std::swap((*r)[k], (*r)[best]);
}

std::vector<long double> plain_solve(Rows a, std::vector<long double> b) {
  const int n = static_cast<int>(a.size());
  for (int k = 0; k < n; ++k) {
    pivot_rows(a, k, &b, nullptr);
    // Row k is scaled by the reciprocal so that its pivot becomes 1, and back substitution then
    // needs no division. Example: for a = [[2,1],[1,3]], b = [3,4], p = 0.5 gives row 0 = [1, 0.5]
    // and b0 = 1.5.
    const long double p = 1 / a[k][k];
    // Columns left of k are already zero in this row, so the scaling starts at k.
    for (int j = k; j < n; ++j) a[k][j] *= p;
    b[k] *= p;
    for (int i = k + 1; i < n; ++i) {
      // The factor is read before the row changes. The inner loop starts at k + 1 because a[i][k]
      // is never read again. In the example, f = 1 turns row 1 into [_, 2.5] and b1 into 2.5, and
      // k = 1 then gives b1 = 1.
      const long double f = a[i][k];
      for (int j = k + 1; j < n; ++j) a[i][j] -= a[k][j] * f;
      b[i] -= b[k] * f;
    }
  }
  std::vector<long double> x(static_cast<size_t>(n));
  // Because every pivot is 1, x[i] is b[i] minus the known terms. In the example, x1 = 1 and x0 =
  // 1.5 - 0.5 * 1 = 1.
  for (int i = n - 1; i >= 0; --i) {
    long double s = b[i];
    for (int j = n - 1; j > i; --j) s -= x[j] * a[i][j];
    x[i] = s;
  }
  return x;
}

std::vector<long double> plain_solve_jordan(Rows a, std::vector<long double> b) {
  const int n = static_cast<int>(a.size());
  for (int k = 0; k < n; ++k) {
    pivot_rows(a, k, &b, nullptr);
    const long double p = 1 / a[k][k];
    for (int j = k; j < n; ++j) a[k][j] *= p;
    b[k] *= p;
    // Rows above and below the pivot are cleared, so a ends as the identity and b itself becomes
    // the solution, with no back substitution.
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const long double f = a[i][k];
      for (int j = k; j < n; ++j) a[i][j] -= a[k][j] * f;
      b[i] -= b[k] * f;
    }
  }
  return b;
}

Rows plain_inverse(Rows a) {
  const int n = static_cast<int>(a.size());
  // r starts as the identity. Every row operation on a is repeated on r, so r ends as the inverse
  // of A once a has become the identity.
  Rows r(static_cast<size_t>(n), std::vector<long double>(static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) r[i][i] = 1;
  for (int k = 0; k < n; ++k) {
    pivot_rows(a, k, nullptr, &r);
    const long double p = 1 / a[k][k];
    for (int j = k; j < n; ++j) a[k][j] *= p;
    // Unlike a, r has entries in every column, so its rows are scaled and reduced across the full
    // width.
    for (int j = 0; j < n; ++j) r[k][j] *= p;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const long double f = a[i][k];
      for (int j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      for (int j = 0; j < n; ++j) r[i][j] -= f * r[k][j];
    }
  }
  return r;
}

// ---- The runs ---------------------------------------------------------------------------------

void solve_kvtf(benchmark::State& state, int method) {
  const int n = static_cast<int>(state.range(0));
  // The matrix and the right side are built outside the timed loop, so only the solve is measured.
  const Matrix a = as_matrix(system_matrix(n));
  const std::vector<long double> b = right_side(n);
  TMatrixLib lib;
  // The method is a static parameter of TMathLib, so it applies to every later call. main saves it
  // before the runs and restores it afterwards.
  TMathLib::SetParameter(MathParam::LinearMethod, method);
  long double det = 0;
  for (auto _ : state) {
    auto x = lib.SolveLinear(a, b, det);
    benchmark::DoNotOptimize(x);
  }
  // Recording n lets the oNCubed fit set in main compare the times against n^3.
  state.SetComplexityN(n);
}

void solve_plain(benchmark::State& state, bool jordan) {
  const int n = static_cast<int>(state.range(0));
  const Rows a = system_matrix(n);
  const std::vector<long double> b = right_side(n);
  for (auto _ : state) {
    // Both plain routines take a and b by value, so each call copies them, as the library calls
    // do.
    auto x = jordan ? plain_solve_jordan(a, b) : plain_solve(a, b);
    benchmark::DoNotOptimize(x);
  }
  state.SetComplexityN(n);
}

void inverse_kvtf(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Matrix a = as_matrix(system_matrix(n));
  TMatrixLib lib;
  for (auto _ : state) {
    auto r = lib.MatInverseOnly(a);
    benchmark::DoNotOptimize(r);
  }
  state.SetComplexityN(n);
}

void inverse_plain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Rows a = system_matrix(n);
  for (auto _ : state) {
    auto r = plain_inverse(a);
    benchmark::DoNotOptimize(r);
  }
  state.SetComplexityN(n);
}

// Pairs a printed label with the registered names of the library run and the plain run.
struct Pair {
  const char* what;
  const char* kvtf;
  const char* plain;
};
const Pair kPairs[] = {
    {"solve (Gauss)", "solve/kvtf", "solve/plain"},
    {"solve (Jordan)", "solve_jordan/kvtf", "solve_jordan/plain"},
    {"inverse", "inverse/kvtf", "inverse/plain"},
};

// The keys are "name/n", as MedianReporter builds them, and the values are in microseconds. For
// each size, the ratio is library time over plain time, and growth is the library time over the
// previous printed size's time, set beside (n / previous n)^3.
void print_summary(const std::map<std::string, double>& us) {
  std::printf("\n%-15s %5s %12s %12s %8s %10s\n", "routine", "n", "kvtf us", "plain us", "ratio", "growth");
  for (const Pair& p : kPairs) {
    double previous = 0;
    int previous_n = 0;
    for (int n : kSizes) {
      const auto k = us.find(std::string(p.kvtf) + "/" + std::to_string(n));
      const auto c = us.find(std::string(p.plain) + "/" + std::to_string(n));
      // A size missing from either side, for example under a filter, is skipped and leaves
      // previous unchanged.
      if (k == us.end() || c == us.end()) continue;
      char growth[48] = "";
      if (previous > 0) {
        const double cube = std::pow(static_cast<double>(n) / previous_n, 3);
        std::snprintf(growth, sizeof growth, "%.1f (n^3: %.0f)", k->second / previous, cube);
      }
      std::printf("%-15s %5d %12.2f %12.2f %8.3f %s\n", p.what, n, k->second, c->second, k->second / c->second,
                  growth);
      previous = k->second;
      previous_n = n;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // solve_kvtf overwrites the method parameter, so it is saved here.
  const long double saved = TMathLib::Parameter(MathParam::LinearMethod);
  auto sizes = [](benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    // Every run reports in microseconds, which is the unit print_summary labels.
    b->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oNCubed);
  };
  sizes(benchmark::RegisterBenchmark("solve/kvtf", solve_kvtf, MathParam::GaussBackSubstitution));
  sizes(benchmark::RegisterBenchmark("solve_jordan/kvtf", solve_kvtf, MathParam::GaussJordan));
  sizes(benchmark::RegisterBenchmark("solve/plain", solve_plain, false));
  sizes(benchmark::RegisterBenchmark("solve_jordan/plain", solve_plain, true));
  sizes(benchmark::RegisterBenchmark("inverse/kvtf", inverse_kvtf));
  sizes(benchmark::RegisterBenchmark("inverse/plain", inverse_plain));
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary(reporter.times);
  TMathLib::SetParameter(MathParam::LinearMethod, saved);
  return 0;
}
