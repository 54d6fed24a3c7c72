// The cost of the numeric methods around the formula: evaluations per second inside
// Integrate1, Integrate2 and Sum2 against calling the compiled formula the same number of
// times in a plain loop (raw), and against the same composite rule written in C++ long double
// over a lambda (native). Prints ns per evaluation and the ratios; run build/bin/numeric_bench.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <stop_token>
#include <string>

#include "bench/calculator_setting.h"
#include "bench/median_reporter.h"
#include "engine/interface/quorvex_lib.h"
#include "numeric/math_lib.h"
#include "platform/guarded_call.h"

namespace {

using namespace kvtf;

// These reference the cells the compiled formulas read. Writing them before each call is how
// raw_run and the methods feed the formula.
long double& x = calculator_cells().x;
long double& y = calculator_cells().y;
int32_t& n = calculator_cells().n;
int32_t& k = calculator_cells().k;
// A global sink keeps the results observable, so the work is not optimised away.
long double sink = 0;

// Sizes of one call: about 15 000 evaluations each.
constexpr int kPanels1 = 1000;  // Integrate1: 15 * 1000
// Integrate2 uses 8 panels of 15 nodes on each axis, which is 120 points per axis.
constexpr int kPanels2 = 8;     // Integrate2: (15 * 8)^2 = 14 400
constexpr int kSpan2 = 120;     // Sum2: 120 * 120 = 14 400

enum Method { kIntegrate1, kIntegrate2, kSum2 };
const char* const kMethodNames[] = {"Integrate1", "Integrate2", "Sum2"};

// Each Gauss panel costs 15 evaluations, giving 15 000 for Integrate1 and 14 400 for Integrate2
// and for Sum2. These are the counts that raw_run repeats and that the summary divides by.
int64_t evaluations(Method m) {
  switch (m) {
    case kIntegrate1: return 15 * kPanels1;
    case kIntegrate2: return int64_t{15 * kPanels2} * (15 * kPanels2);
    case kSum2: return int64_t{kSpan2} * kSpan2;
  }
  return 0;
}

// Only one of the two native functions is set for each case: the real one for the integrals and
// the index one for Sum2.
struct Case {
  const char* name;
  Method method;
  const char* formula;
  long double (*native_real)(long double, long double);
  long double (*native_index)(int32_t, int32_t);
};

long double short_real(long double a, long double b) { return a * b + 1; }
long double trans_real(long double a, long double b) { return std::sin(a) * std::exp(-b); }
long double short_index(int32_t a, int32_t b) { return static_cast<long double>(a) * b + 1; }
long double trans_index(int32_t a, int32_t b) { return std::sin(static_cast<long double>(a)) * std::exp(-static_cast<long double>(b)); }

const Case kCases[] = {
    {"x*y+1", kIntegrate1, "x*y+1", short_real, nullptr},
    {"sin(x)*exp(-y)", kIntegrate1, "sin(x)*exp(-y)", trans_real, nullptr},
    {"x*y+1", kIntegrate2, "x*y+1", short_real, nullptr},
    {"sin(x)*exp(-y)", kIntegrate2, "sin(x)*exp(-y)", trans_real, nullptr},
    {"n*k+1", kSum2, "n*k+1", nullptr, short_index},
    {"sin(n)*exp(-k)", kSum2, "sin(n)*exp(-k)", nullptr, trans_index},
};

// ---- The same composite rules in C++ over a lambda --------------------------------------------

template <class F>
long double native_gauss(F f, long double lo, long double hi, int panels) {
  // The interval is split into panels of equal width, and each of the 15 nodes sits half * node
  // from the panel midpoint. Example: 0..1 with 1000 panels gives width 0.001, half 0.0005 and
  // midpoints 0.0005, 0.0015, and so on.
  const long double width = (hi - lo) / panels, half = width / 2;
  long double offset[15];
  // The offsets depend only on the width, so they are computed once rather than once per panel.
  for (int i = 0; i < 15; ++i) offset[i] = half * TMathLib::kGauss15[i].node;
  long double total = 0;
  for (int j = 0; j < panels; ++j) {
    const long double mid = lo + (j + 0.5L) * width;
    long double sum = 0;
    for (int i = 0; i < 15; ++i) sum += TMathLib::kGauss15[i].weight * f(mid + offset[i]);
    total += sum;
  }
  // Every panel shares the factor half, so it multiplies the total once at the end.
  return half * total;
}

long double native_run(const Case& c) {
  switch (c.method) {
    case kIntegrate1:
      // y is fixed at 0.7, which is the value method_run writes before Integrate1.
      return native_gauss([&](long double a) { return c.native_real(a, 0.7L); }, 0, 1, kPanels1);
    case kIntegrate2:
      return native_gauss(
          [&](long double a) {
            // The inner rule integrates over b for each outer node a, so the two 120-point axes
            // give 14 400 evaluations.
            return native_gauss([&](long double b) { return c.native_real(a, b); }, 0, 1, kPanels2);
          },
          0, 1, kPanels2);
    case kSum2: {
      long double s = 0;
      // The bounds run from 1 to kSpan2 inclusive, matching the bounds that method_run passes to
      // Sum2.
      for (int32_t a = 1; a <= kSpan2; ++a) {
        for (int32_t b = 1; b <= kSpan2; ++b) s += c.native_index(a, b);
      }
      return s;
    }
  }
  return 0;
}

// ---- The runners ------------------------------------------------------------------------------

long double method_run(TMathLib& lib, const Case& c, Formula f) {
  switch (c.method) {
    // Integrate1 varies only x, so y is set first, and the formula then sees the same 0.7 as the
    // native rule.
    case kIntegrate1: y = 0.7L; return lib.Integrate1(f, &x, 0, 1);
    case kIntegrate2: return lib.Integrate2(f, &x, &y, 0, 1, 0, 1);
    case kSum2: return lib.Sum2(f, &n, &k, 1, kSpan2, 1, kSpan2);
  }
  return 0;
}

// Points in [0, 1], as the integrals visit.
const auto raw_points = [] {
  std::array<long double, 64> p{};
  // These are 64 midpoints, for example i = 0 gives 1/128 and i = 63 gives 127/128.
  for (int i = 0; i < 64; ++i) p[i] = (i + 0.5L) / 64;
  return p;
}();

// The formula alone: the variable written (from a table, or the two index loops), the
// formula called and its value added up, as many times as the method evaluates it.
long double raw_run(const Case& c, Formula f) {
  const int64_t count = evaluations(c.method);
  long double s = 0;
  // For Sum2 the loops write n and k just as Sum2 steps them, giving 120 * 120 calls.
  if (c.method == kSum2) {
    for (int32_t a = 1; a <= kSpan2; ++a) {
      n = a;
      for (int32_t b = 1; b <= kSpan2; ++b) {
        k = b;
        s += f();
      }
    }
  } else {
    for (int64_t i = 0; i < count; ++i) {
      // The mask cycles through the 64-entry table without a division.
      x = raw_points[i & 63];
      s += f();
    }
  }
  return s;
}

enum Runner { kMethod, kRaw, kNative };
const char* const kRunnerNames[] = {"method", "raw", "native"};

std::string run_name(const Case& c, Runner r) {
  return std::string(kMethodNames[c.method]) + "/" + kRunnerNames[r] + "/" + c.name;
}

void run(benchmark::State& state, const Case* c, Formula f, Runner r) {
  std::stop_source source;  // a live token, as the worker's
  TMathLib lib(source.get_token());
  // The panel count is a static parameter, so each run sets the value its case needs before
  // timing.
  TMathLib::SetParameter(MathParam::Panels, c->method == kIntegrate1 ? kPanels1 : kPanels2);
  guarded([&] {
    for (auto _ : state) {
      switch (r) {
        case kMethod: sink = method_run(lib, *c, f); break;
        case kRaw: sink = raw_run(*c, f); break;
        case kNative: sink = native_run(*c); break;
      }
      benchmark::DoNotOptimize(sink);
    }
  });
  // kIsIterationInvariantRate multiplies the count by the iterations and divides by the time,
  // which gives evaluations per second.
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(evaluations(c->method)), benchmark::Counter::kIsIterationInvariantRate);
}

// The values are ns per call, because run_with_summary converts the microseconds. Dividing by
// evaluations gives ns per evaluation.
void print_summary(const std::map<std::string, double>& ns_per_call) {
  std::printf("\n%-11s %-16s %10s %10s %10s   %12s %12s\n", "method", "formula", "method ns", "raw ns",
              "native ns", "method/raw", "native/raw");
  for (const Case& c : kCases) {
    double t[3];
    bool complete = true;
    for (int r = 0; r < 3; ++r) {
      const auto it = ns_per_call.find(run_name(c, static_cast<Runner>(r)));
      complete = complete && it != ns_per_call.end();
      // Once one runner is missing, complete is false and it->second is not read. The case is then
      // skipped whole.
      t[r] = complete ? it->second / static_cast<double>(evaluations(c.method)) : 0;
    }
    if (!complete) continue;
    std::printf("%-11s %-16s %10.2f %10.2f %10.2f   %12.3f %12.3f\n", kMethodNames[c.method], c.name, t[kMethod],
                t[kRaw], t[kNative], t[kMethod] / t[kRaw], t[kNative] / t[kRaw]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  use_calculator_setting();
  std::map<std::string, Formula> compiled;
  for (const Case& c : kCases) {
    // Each char is widened to one char16_t, which holds for the ASCII formulas in kCases.
    const std::u16string text(c.formula, c.formula + std::char_traits<char>::length(c.formula));
    uint32_t handle = 0;
    qxCompile(text.c_str(), nullptr, &handle);
    // A handle of 0 is taken to mean the formula did not compile.
    if (handle == 0) {
      std::fprintf(stderr, "%s does not compile\n", c.formula);
      return 1;
    }
    // The nonzero handle is used directly as the formula's entry.
    const auto f = reinterpret_cast<Formula>(static_cast<uintptr_t>(handle));
    // The method and the native rule must agree, or the times compare different work.
    TMathLib lib;
    // The panels are set before the check, so the method uses the same rule as native_run.
    TMathLib::SetParameter(MathParam::Panels, c.method == kIntegrate1 ? kPanels1 : kPanels2);
    const long double got = guarded([&] { return method_run(lib, c, f); });
    const long double want = guarded([&] { return native_run(c); });
    // The tolerance is relative, 1e-15. Writing it as !(... <= ...) makes a NaN on either side
    // fail as well.
    if (!(std::fabs(got - want) <= 1e-15L * std::fabs(want))) {
      std::fprintf(stderr, "%s %s: method %.18Lg, native %.18Lg\n", kMethodNames[c.method], c.name, got, want);
      return 1;
    }
    for (int r = 0; r < 3; ++r) {
      // The names come from run_name, so print_summary finds them. &c points into the static
      // kCases, so it stays valid while the benchmarks run.
      benchmark::RegisterBenchmark(run_name(c, static_cast<Runner>(r)).c_str(), run, &c, f, static_cast<Runner>(r))
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return run_with_summary(argc, argv, print_summary);
}
