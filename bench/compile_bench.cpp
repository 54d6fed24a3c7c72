// Compile time through the procedural interface, code memory included: the short formulas
// of the evaluation benchmark and generated formulas of 1 kB to 100 kB, to show how compile
// time grows with length; then compile and free together once the compiled-function list
// is long. Prints us per compile, the median over the short formulas and us per kB; run
// build/bin/compile_bench.
#include <benchmark/benchmark.h>

#include "bench/calculator_setting.h"
#include "bench/median_reporter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/interface/quorvex_lib.h"

namespace {

using namespace kvtf;


const char* const kShort[] = {
    "x",
    "2*x+3",
    "x^7",
    "sqrt(x^2+y^2)",
    "sin(x)*cos(x)+x^7-ln(x+1)",
    "exp(-x^2/2)/sqrt(2*pi)",
    "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8+10*x^9+11*x^10",
    "if(x>0.5,sin(x),cos(x))",
};

// A long formula of varied terms (calls, powers, products, conditionals, aggregates),
// cut at a term boundary once it reaches `length` characters.
std::string generated(size_t length) {
  static const char* const kTerms[] = {
      "sin(x*%s)",      "%s*x^3",          "sqrt(y+%s)",        "exp(-x*%s)",     "(x+%s)*(y-%s)",
      "ln(y+%s)/x",     "if(x>%s,x,y)",    "max(x,y,%s)",       "cos(x)*%s",      "x^y",
      "%s/(x+y)",       "arctg(x-%s)",     "|x-%s|",            "sh(x/%s)",       "root(y+%s,3)",
  };
  std::string s;
  char term[96], constant[16];
  for (unsigned i = 0; s.size() < length; ++i) {
    std::snprintf(constant, sizeof constant, "%u.%u", 1 + i % 7, (i * 37) % 100);
    std::snprintf(term, sizeof term, kTerms[i % std::size(kTerms)], constant, constant);
    if (!s.empty()) s += i % 3 == 0 ? '-' : '+';
    s += term;
  }
  return s;
}

uint32_t compile(const std::u16string& text) {
  uint32_t h = 0;
  qxCompile(text.c_str(), nullptr, &h);
  return h;
}

void free_all(std::vector<uint32_t>& handles) {
  for (uint32_t h : handles) qxCommand(Command::Remove, static_cast<int32_t>(h));
  handles.clear();
}

int64_t compiles_so_far = 0;  // every compile leaves an entry in the compiled-function list

// Compile time with its code memory. Freeing searches the compiled-function list, whose
// length grows with every compile made, so frees run in batches outside the timing and
// the list's effect is measured on its own below.
void compile_only(benchmark::State& state, const std::string& text) {
  const std::u16string t(text.begin(), text.end());
  std::vector<uint32_t> handles;
  for (auto _ : state) {
    handles.push_back(compile(t));
    if (handles.size() == 64) {
      state.PauseTiming();
      free_all(handles);
      state.ResumeTiming();
    }
  }
  if (handles.empty() ? false : handles.front() == 0) state.SkipWithError("does not compile");
  compiles_so_far += state.iterations();
  free_all(handles);
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

// Compile and free of one short formula once the list holds `range(0)` entries.
void compile_and_free(benchmark::State& state) {
  const std::u16string t = u"2*x+3";
  while (compiles_so_far < state.range(0)) {
    qxCommand(Command::Remove, static_cast<int32_t>(compile(t)));
    ++compiles_so_far;
  }
  for (auto _ : state) qxCommand(Command::Remove, static_cast<int32_t>(compile(t)));
  compiles_so_far += state.iterations();
  state.counters["list"] = static_cast<double>(compiles_so_far);
}

}  // namespace

int main(int argc, char** argv) {
  use_calculator_setting();
  // First, while the list is short.
  benchmark::RegisterBenchmark("compile_and_free/2*x+3", compile_and_free)
      ->Unit(benchmark::kMicrosecond)
      ->Arg(0)
      ->Iterations(2000);
  std::vector<std::string> short_names;
  for (const char* f : kShort) {
    short_names.push_back(std::string("compile/") + f);
    benchmark::RegisterBenchmark(short_names.back().c_str(), compile_only, std::string(f))
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(5000);
  }
  std::vector<size_t> lengths = {1000, 3000, 10000, 30000, 100000};
  for (size_t length : lengths) {
    const std::string text = generated(length);
    benchmark::RegisterBenchmark(("compile/generated " + std::to_string(length)).c_str(), compile_only, text)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(length >= 30000 ? 5 : 50);
  }
  // Last, as the list only grows: the same once 100000 compiles have been made.
  benchmark::RegisterBenchmark("compile_and_free/2*x+3", compile_and_free)
      ->Unit(benchmark::kMicrosecond)
      ->Arg(100000)
      ->Iterations(2000);
  benchmark::Initialize(&argc, argv);
  MedianReporter collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::vector<double> short_us;
  for (const std::string& n : short_names)
    if (collector.times.count(n)) short_us.push_back(collector.times[n]);
  if (!short_us.empty()) {
    std::sort(short_us.begin(), short_us.end());
    const size_t m = short_us.size();
    const double median = m % 2 ? short_us[m / 2] : (short_us[m / 2 - 1] + short_us[m / 2]) / 2;
    std::printf("\nmedian compile of the short formulas: %.2f us (CPU)\n", median);
  }
  std::printf("%-26s %12s %12s\n", "generated", "us/compile", "us per kB");
  for (size_t length : lengths) {
    const std::string name = "compile/generated " + std::to_string(length);
    if (!collector.times.count(name)) continue;
    const double t = collector.times[name];
    std::printf("%-26s %12.1f %12.2f\n", name.c_str(), t, t / (static_cast<double>(generated(length).size()) / 1000));
  }
  benchmark::Shutdown();
  return 0;
}
