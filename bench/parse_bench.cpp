// Parse time of the front end against formula length, for the shapes that must stay
// linear: deep bracket nesting, long sums, long sums of calls. Reports the fitted
// complexity; run build/bin/parse_bench.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/frontend/engine_errors.h"
#include "engine/interface/engine.h"

namespace {

using kvtf::engine::TQuorvexH;

TQuorvexH& engine() {
  static TQuorvexH e;
  static long double x = 0;
  static const bool registered = (e.names.register_variable("x", &x, kvtf::engine::kVarExtended), true);
  (void)registered;
  return e;
}

void parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(engine().levels(text));
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void NestedBrackets(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  parse(state, std::string(n, '(') + "x" + std::string(n, ')'));
}

void SumOfVariables(benchmark::State& state) {
  std::string s = "x";
  for (int64_t i = 1; i < state.range(0); ++i) s += "+x";
  parse(state, s);
}

void SumOfCalls(benchmark::State& state) {
  std::string s = "sin(x)";
  for (int64_t i = 1; i < state.range(0); ++i) s += "+sin(x)";
  parse(state, s);
}

}  // namespace

BENCHMARK(NestedBrackets)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Complexity();
BENCHMARK(SumOfVariables)->RangeMultiplier(4)->Range(1 << 10, 1 << 17)->Complexity();
BENCHMARK(SumOfCalls)->RangeMultiplier(4)->Range(1 << 8, 1 << 15)->Complexity();

BENCHMARK_MAIN();
