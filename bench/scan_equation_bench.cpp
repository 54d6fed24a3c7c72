// The cost of the root scan and the differential-equation solvers around the formula:
// evaluations per second inside ScanRoots, SolveODE1, SolveODEN and SolveODESystem against
// calling the same compiled formulas the same number of times in a plain loop (raw), and the
// time to build a natural spline through 100 000 points. Prints ns per evaluation and the
// ratio method/raw; run build/bin/scan_equation_bench.
//
// The evaluations of a method depend on where it goes: they are recorded once by wrappers
// around the formulas (the same values, so the same path), and the raw loop then calls each
// formula at the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "bench/calculator_setting.h"
#include "bench/median_reporter.h"
#include "engine/interface/quorvex_lib.h"
#include "numeric/math_lib.h"
#include "platform/guarded_call.h"

namespace {

using namespace kvtf;

FormulaCells& cells = calculator_cells();
long double sink = 0;

Formula compile(const char* text) {
  const std::u16string t(text, text + std::char_traits<char>::length(text));
  uint32_t handle = 0;
  qxCompile(t.c_str(), nullptr, &handle);
  if (handle == 0) {
    std::fprintf(stderr, "%s does not compile\n", text);
    std::exit(1);
  }
  return reinterpret_cast<Formula>(static_cast<uintptr_t>(handle));
}

long double handle_value(Formula f) { return static_cast<long double>(reinterpret_cast<uintptr_t>(f)); }

// ---- Cases ---------------------------------------------------------------------------------

// The cells a formula of these cases reads, as they were at one of its calls.
struct Point {
  long double x, y;
  Extended10 y1, y2;
};

enum Kind { kScan, kOde1, kOdeN, kOdeSystem };

// The cells the formulas of a case read.
enum Reads { kReadsX = 1, kReadsY = 2, kReadsY1 = 4, kReadsY2 = 8 };

struct Case {
  const char* name;
  Kind kind;
  std::array<const char*, 3> formulas;  // scan: f, f', f''; equations: the right-hand sides
  int formula_count;
  int reads;
  long double lo, hi;  // scan bounds; equations: x0, x_end
  // Calls of each formula inside the method, with the cells at each call.
  std::array<int64_t, 3> calls{};
  std::array<std::vector<Point>, 3> points{};
  std::array<Formula, 3> compiled{};
};

Case cases[] = {
    {"sin(x)", kScan, {"sin(x)", "cos(x)", "-sin(x)"}, 3, kReadsX, 0, 10},
    {"x^3-2*x-5", kScan, {"x^3-2*x-5", "3*x^2-2", "6*x"}, 3, kReadsX, -10, 10},
    {"x*y+1", kOde1, {"x*y+1"}, 1, kReadsX | kReadsY, 0, 1},
    {"sin(x)*exp(-y)", kOde1, {"sin(x)*exp(-y)"}, 1, kReadsX | kReadsY, 0, 1},
    {"-y-y1*x", kOdeN, {"-y-y1*x"}, 1, kReadsX | kReadsY | kReadsY1, 0, 1},
    {"y2,-y1", kOdeSystem, {"y2", "-y1"}, 2, kReadsY1 | kReadsY2, 0, 1},
};

// ---- Counting wrappers: a C++ function in the place of a compiled formula ------------------

std::array<Formula, 3> counted_target{};
std::array<std::vector<Point>, 3> recorded;
template <int I>
long double counting() {
  const Point at{cells.x, cells.y, cells.ys[0], cells.ys[1]};
  const long double v = counted_target[I]();
  asm volatile("fwait" : : : "memory");  // a fault of the call surfaces before it is recorded
  recorded[I].push_back(at);             // a call that faults is not replayed
  return v;
}
constexpr std::array<Formula, 3> kCounting = {counting<0>, counting<1>, counting<2>};

// ---- The method runs -----------------------------------------------------------------------

long double method_run(TMathLib& lib, const Case& c, const std::array<Formula, 3>& f) {
  switch (c.kind) {
    case kScan: {
      TMathLib::SetParameter(MathParam::RootDerivativeSource, MathParam::DerivativesFromHandles);
      TMathLib::SetParameter(MathParam::RootFirstDerivative, handle_value(f[1]));
      TMathLib::SetParameter(MathParam::RootSecondDerivative, handle_value(f[2]));
      std::vector<long double> roots;
      int error = 0;
      lib.ScanRoots(f[0], &cells.x, roots, nullptr, error, 0.01L, c.hi, c.lo);
      return roots.back();
    }
    case kOde1:
      return guarded([&] { return lib.SolveODE1(f[0], &cells.x, &cells.y, c.hi, 1, c.lo); });
    case kOdeN: {
      const long double initial[] = {1, 0};
      return guarded([&] {
        return lib.SolveODEN(f[0], &cells.x, &cells.y, std::span(cells.ys, 1), c.hi, c.lo, initial);
      });
    }
    case kOdeSystem: {
      const long double initial[] = {0, 1};
      long double ends[2];
      guarded([&] {
        lib.SolveODESystem(std::span(f.data(), 2), &cells.x, std::span(cells.ys, 2), ends, c.hi, c.lo, initial);
      });
      return ends[0];
    }
  }
  return 0;
}

// Each formula called at the points where the method called it (a scan's solvers wander
// far, where sin costs more than near 0), the cells it reads written before each call and
// the values added up, inside one guard.
template <int Read>
long double raw_loop(Formula f, const std::vector<Point>& points) {
  long double s = 0;
  for (const Point& p : points) {
    if constexpr ((Read & kReadsX) != 0) cells.x = p.x;
    if constexpr ((Read & kReadsY) != 0) cells.y = p.y;
    if constexpr ((Read & kReadsY1) != 0) cells.ys[0] = p.y1;
    if constexpr ((Read & kReadsY2) != 0) cells.ys[1] = p.y2;
    s += f();
  }
  return s;
}

long double raw_run(const Case& c) {
  long double s = 0;
  for (int k = 0; k < c.formula_count; ++k) {
    const Formula f = c.compiled[k];
    switch (c.reads) {
      case kReadsX: s += raw_loop<kReadsX>(f, c.points[k]); break;
      case kReadsX | kReadsY: s += raw_loop<kReadsX | kReadsY>(f, c.points[k]); break;
      case kReadsX | kReadsY | kReadsY1: s += raw_loop<kReadsX | kReadsY | kReadsY1>(f, c.points[k]); break;
      case kReadsY1 | kReadsY2: s += raw_loop<kReadsY1 | kReadsY2>(f, c.points[k]); break;
      default: std::fprintf(stderr, "no raw loop for %s\n", c.name); std::exit(1);
    }
  }
  return s;
}

int64_t total_calls(const Case& c) { return c.calls[0] + c.calls[1] + c.calls[2]; }

enum Runner { kMethod, kRaw };
const char* const kRunnerNames[] = {"method", "raw"};
const char* const kKindNames[] = {"ScanRoots", "SolveODE1", "SolveODEN", "SolveODESystem"};

std::string run_name(const Case& c, Runner r) {
  return std::string(kKindNames[c.kind]) + "/" + kRunnerNames[r] + "/" + c.name;
}

void run(benchmark::State& state, const Case* c, Runner r) {
  std::stop_source source;  // a live token, as the worker's
  TMathLib lib(source.get_token());
  for (auto _ : state) {
    sink = r == kMethod ? method_run(lib, *c, c->compiled) : guarded([&] { return raw_run(*c); });
    benchmark::DoNotOptimize(sink);
  }
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(total_calls(*c)), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- The spline build ------------------------------------------------------------------------

constexpr int kSplineIntervals = 100'000;

void spline_build(benchmark::State& state) {
  std::vector<long double> xs(kSplineIntervals + 1), ys(kSplineIntervals + 1);
  for (int i = 0; i <= kSplineIntervals; ++i) {
    xs[i] = kPi * i / kSplineIntervals;
    ys[i] = std::sin(xs[i]);
  }
  const bool shuffled = state.range(0) != 0;
  if (shuffled) {  // the points in reverse: the sort runs as well
    std::reverse(xs.begin(), xs.end());
    std::reverse(ys.begin(), ys.end());
  }
  for (auto _ : state) {
    TSplain s;
    if (!TMathLib::SplineBuild(xs, ys, s)) state.SkipWithError("the spline was refused");
    benchmark::DoNotOptimize(s.a0.data());
  }
}

void print_summary(const std::map<std::string, double>& ns_per_call) {
  std::printf("\n%-15s %-16s %12s %10s %10s %12s\n", "method", "formula", "evaluations", "method ns", "raw ns",
              "method/raw");
  for (const Case& c : cases) {
    const auto m = ns_per_call.find(run_name(c, kMethod));
    const auto r = ns_per_call.find(run_name(c, kRaw));
    if (m == ns_per_call.end() || r == ns_per_call.end()) continue;
    const double n = static_cast<double>(total_calls(c));
    std::printf("%-15s %-16s %12lld %10.2f %10.2f %12.3f\n", kKindNames[c.kind], c.name,
                static_cast<long long>(total_calls(c)), m->second / n, r->second / n, m->second / r->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  use_calculator_setting();
  for (Case& c : cases) {
    for (int k = 0; k < c.formula_count; ++k) c.compiled[k] = compile(c.formulas[k]);
    // The calls inside the method, counted once through the wrappers.
    counted_target = c.compiled;
    for (auto& r : recorded) r.clear();
    TMathLib lib;
    std::array<Formula, 3> wrappers = kCounting;
    const long double counted_result = method_run(lib, c, wrappers);
    const long double result = method_run(lib, c, c.compiled);
    if (!(counted_result == result)) {
      std::fprintf(stderr, "%s: the counted run differs\n", c.name);
      return 1;
    }
    for (int k = 0; k < 3; ++k) {
      c.calls[k] = static_cast<int64_t>(recorded[k].size());
      c.points[k] = std::move(recorded[k]);
    }
    for (int r = 0; r < 2; ++r) {
      benchmark::RegisterBenchmark(run_name(c, static_cast<Runner>(r)).c_str(), run, &c, static_cast<Runner>(r))
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("SplineBuild/100000/ascending", spline_build)->Arg(0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SplineBuild/100000/descending", spline_build)->Arg(1)->Unit(benchmark::kMillisecond);
  return run_with_summary(argc, argv, print_summary);
}
