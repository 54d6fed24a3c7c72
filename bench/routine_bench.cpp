// Cost of the hyperbolic run-time routines: each called as generated code calls it (x on
// the x87 stack, through EAX, here from C++ through kvtf_call_real1) over 64 arguments
// spread over its domain, side by side with the routine it replaced (routines_before.S)
// and with a routine that computes nothing. Prints ns per call; run build/bin/routine_bench.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "engine/codegen/routines.h"
#include "platform/guarded_call.h"

extern "C" {
void kvtf_before_sinh();
void kvtf_before_cosh();
void kvtf_before_tanh();
void kvtf_before_cotanh();
void kvtf_before_arcsinh();
void kvtf_before_arccosh();
void kvtf_before_arctanh();
void kvtf_before_arccotanh();
void kvtf_before_identity();
}

namespace {

using Routine = void (*)();

// Arguments over the domain: |x| from 1e-12 to 25 for the direct functions and arcsinh
// (every path: F2XM1 or the two-power kernel, FYL2XP1 or FYL2X, saturated or not),
// 1 + 1e-12 .. 1 + 1e3 for arccosh and |arccotanh|, 1e-12 .. 0.9 for |arctanh|.
enum class Domain { Whole, AboveOne, BeyondOne, BelowOne };

std::vector<long double> arguments(Domain d) {
  std::vector<long double> v;
  for (int i = 0; i < 64; ++i) {
    const long double s = i / 63.0L;
    const long double sign = i % 2 && d != Domain::AboveOne ? -1 : 1;
    switch (d) {
      case Domain::Whole: v.push_back(sign * std::pow(10.0L, -12 + s * 13.4L)); break;
      case Domain::AboveOne: case Domain::BeyondOne: v.push_back(sign * (1 + std::pow(10.0L, -12 + s * 15))); break;
      case Domain::BelowOne: v.push_back(sign * std::pow(10.0L, -12 + s * 11.95L)); break;
    }
  }
  return v;
}

struct Function {
  const char* name;
  Routine now, before;
  Domain domain;
};

const Function kFunctions[] = {
    {"sinh", kvtf_rt_sinh, kvtf_before_sinh, Domain::Whole},
    {"cosh", kvtf_rt_cosh, kvtf_before_cosh, Domain::Whole},
    {"tanh", kvtf_rt_tanh, kvtf_before_tanh, Domain::Whole},
    {"cotanh", kvtf_rt_cotanh, kvtf_before_cotanh, Domain::Whole},
    {"arcsinh", kvtf_rt_arcsinh, kvtf_before_arcsinh, Domain::Whole},
    {"arccosh", kvtf_rt_arccosh, kvtf_before_arccosh, Domain::AboveOne},
    {"arctanh", kvtf_rt_arctanh, kvtf_before_arctanh, Domain::BelowOne},
    {"arccotanh", kvtf_rt_arccotanh, kvtf_before_arccotanh, Domain::BeyondOne},
};

long double sink = 0;

void run(benchmark::State& state, Routine r, const std::vector<long double>* xs) {
  kvtf::guarded([&] {
    unsigned i = 0;
    for (auto _ : state) sink = kvtf_call_real1(r, (*xs)[i++ & 63]);
  });
}

}  // namespace

int main(int argc, char** argv) {
  static std::vector<std::vector<long double>> inputs;
  for (const Function& f : kFunctions) {
    std::vector<long double> xs = arguments(f.domain);
    // The two must compute the same function (the old one loses digits of small
    // arguments), or the times compare different work.
    for (long double x : xs) {
      const long double now = kvtf::guarded([&] { return kvtf_call_real1(f.now, x); });
      const long double before = kvtf::guarded([&] { return kvtf_call_real1(f.before, x); });
      if (std::fabs(now - before) > 1e-6L * std::fabs(now)) {
        std::fprintf(stderr, "%s(%Lg): %.18Lg before, %.18Lg now\n", f.name, x, before, now);
        return 1;
      }
    }
    inputs.push_back(std::move(xs));
  }
  for (size_t k = 0; k < std::size(kFunctions); ++k) {
    const Function& f = kFunctions[k];
    benchmark::RegisterBenchmark((std::string("before/") + f.name).c_str(), run, f.before, &inputs[k]);
    benchmark::RegisterBenchmark((std::string("now/") + f.name).c_str(), run, f.now, &inputs[k]);
  }
  benchmark::RegisterBenchmark("call/identity", run, kvtf_before_identity, &inputs[0]);
  benchmark::Initialize(&argc, argv);
  MedianReporter collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%-12s %10s %10s %8s\n", "ns per call", "before", "now", "now/before");
  for (const Function& f : kFunctions) {
    const double b = collector.times[std::string("before/") + f.name];
    const double n = collector.times[std::string("now/") + f.name];
    std::printf("%-12s %10.2f %10.2f %8.2f\n", f.name, b, n, b > 0 ? n / b : 0);
  }
  std::printf("%-12s %10.2f\n", "identity", collector.times["call/identity"]);
  benchmark::Shutdown();
  return 0;
}
