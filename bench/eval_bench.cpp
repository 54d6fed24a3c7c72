// Evaluation speed of compiled formulas: each formula run side by side as Quorvex code, as
// hand-written C++ long double called through a function pointer (the native reference),
// as hand-written x87 with the transcendental instructions inline (the limit for this kind
// of code) and through muparser. Prints ns per evaluation, the ratios to the native
// reference and their geometric means; run build/bin/eval_bench.
#include <benchmark/benchmark.h>

#include "bench/calculator_setting.h"
#include "bench/median_reporter.h"
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/guarded_call.h"

namespace {

using namespace kvtf;

using Fn = long double (*)();

// The variables live in 80-bit cells, as the calculator's do.
long double& x = calculator_cells().x;
long double& y = calculator_cells().y;
long double sink = 0;

// ---- Native C++ long double -----------------------------------------------------------------

#define NATIVE __attribute__((noinline)) long double
NATIVE native_x() { return x; }
NATIVE native_linear() { return 2 * x + 3; }
NATIVE native_power7() { return __builtin_powil(x, 7); }
NATIVE native_hypot() { return std::sqrt(x * x + y * y); }
NATIVE native_trig() { return std::sin(x) * std::cos(x) + __builtin_powil(x, 7) - std::log(x + 1); }
NATIVE native_gauss() { return std::exp(-x * x / 2) / std::sqrt(2 * kPi); }
NATIVE native_poly() {
  return 1 + 2 * x + 3 * __builtin_powil(x, 2) + 4 * __builtin_powil(x, 3) + 5 * __builtin_powil(x, 4) +
         6 * __builtin_powil(x, 5) + 7 * __builtin_powil(x, 6) + 8 * __builtin_powil(x, 7) +
         9 * __builtin_powil(x, 8) + 10 * __builtin_powil(x, 9) + 11 * __builtin_powil(x, 10);
}
NATIVE native_branch() { return x > 0.5L ? std::sin(x) : std::cos(x); }

// ---- Hand-written x87: the transcendental instructions inline -------------------------------

inline long double fsin(long double v) {
  asm("fsin" : "+t"(v));
  return v;
}
inline long double fcos(long double v) {
  asm("fcos" : "+t"(v));
  return v;
}
inline long double fsqrt(long double v) {
  asm("fsqrt" : "+t"(v));
  return v;
}
// ln v = ln 2 * log2 v.
inline long double fln(long double v) {
  long double r;
  asm("fldln2\n\tfxch\n\tfyl2x" : "=t"(r) : "0"(v));
  return r;
}
// e^v = 2^(v log2 e), split into integer and fraction for f2xm1 and fscale.
inline long double fexp(long double v) {
  long double r;
  asm("fldl2e\n\t"
      "fmulp\n\t"             // t = v log2 e
      "fld %%st(0)\n\t"
      "frndint\n\t"           // n, t
      "fxch\n\t"
      "fsub %%st(1), %%st\n\t"  // f = t - n, n
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp\n\t"             // 2^f, n
      "fscale\n\t"
      "fstp %%st(1)"
      : "=t"(r)
      : "0"(v));
  return r;
}

#define X87 __attribute__((noinline)) long double
X87 x87_x() { return x; }
X87 x87_linear() { return 2 * x + 3; }
X87 x87_power7() {
  const long double v = x, v2 = v * v, v4 = v2 * v2;
  return v4 * v2 * v;
}
X87 x87_hypot() { return fsqrt(x * x + y * y); }
X87 x87_trig() {
  const long double v = x;
  long double s, c;
  asm("fsincos" : "=t"(c), "=u"(s) : "0"(v));
  const long double v2 = v * v, v4 = v2 * v2;
  return s * c + v4 * v2 * v - fln(v + 1);
}
X87 x87_gauss() { return fexp(-x * x / 2) * 0.398942280401432677939946059934381868L; }
// The sum as written: the compiler's x87 code for it is already what one would write.
X87 x87_poly() {
  const long double v = x;
  return 1 + 2 * v + 3 * __builtin_powil(v, 2) + 4 * __builtin_powil(v, 3) + 5 * __builtin_powil(v, 4) +
         6 * __builtin_powil(v, 5) + 7 * __builtin_powil(v, 6) + 8 * __builtin_powil(v, 7) +
         9 * __builtin_powil(v, 8) + 10 * __builtin_powil(v, 9) + 11 * __builtin_powil(v, 10);
}
X87 x87_branch() { return x > 0.5L ? fsin(x) : fcos(x); }

// ---- The formulas ---------------------------------------------------------------------------

struct Formula {
  const char* name;
  const char* quorvex;
  const char* muparser;
  Fn native;
  Fn x87;
};

const Formula kFormulas[] = {
    {"x", "x", "x", native_x, x87_x},
    {"2*x+3", "2*x+3", "2*x+3", native_linear, x87_linear},
    {"x^7", "x^7", "x^7", native_power7, x87_power7},
    {"sqrt(x^2+y^2)", "sqrt(x^2+y^2)", "sqrt(x^2+y^2)", native_hypot, x87_hypot},
    {"sin(x)*cos(x)+x^7-ln(x+1)", "sin(x)*cos(x)+x^7-ln(x+1)", "sin(x)*cos(x)+x^7-ln(x+1)", native_trig, x87_trig},
    {"exp(-x^2/2)/sqrt(2*pi)", "exp(-x^2/2)/sqrt(2*pi)", "exp(-x^2/2)/sqrt(2*_pi)", native_gauss, x87_gauss},
    {"1+2*x+...+11*x^10", "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8+10*x^9+11*x^10",
     "1+2*x+3*x^2+4*x^3+5*x^4+6*x^5+7*x^6+8*x^7+9*x^8+10*x^9+11*x^10", native_poly, x87_poly},
    {"if(x>0.5,sin(x),cos(x))", "if(x>0.5,sin(x),cos(x))", "x>0.5 ? sin(x) : cos(x)", native_branch, x87_branch},
};

enum Evaluator { kQuorvex, kNative, kX87, kMuparser, kEvaluatorCount };
const char* const kEvaluatorNames[kEvaluatorCount] = {"quorvex", "native", "x87", "muparser"};

// Inputs cycled through, on both sides of the branch of the last formula.
struct Inputs {
  long double x[64], y[64];
  Inputs() {
    for (int i = 0; i < 64; ++i) {
      x[i] = 0.1L + 0.8L * ((i * 37) % 64) / 64;
      y[i] = 0.2L + 0.6L * ((i * 11) % 64) / 64;
    }
  }
};
const Inputs kInputs;

// Each iteration writes the variables, calls, and stores the result; one guard around the
// loop gives every evaluator the system's control word.
void run_function(benchmark::State& state, Fn fn) {
  benchmark::DoNotOptimize(fn);
  kvtf::guarded([&] {
    unsigned i = 0;
    for (auto _ : state) {
      x = kInputs.x[i & 63];
      y = kInputs.y[i & 63];
      ++i;
      sink = fn();
    }
  });
}

void run_muparser(benchmark::State& state, const char* text) {
  mu::Parser parser;
  double mx = 0, my = 0;
  parser.DefineVar("x", &mx);
  parser.DefineVar("y", &my);
  parser.SetExpr(text);
  parser.Eval();  // parses once; later calls run the bytecode
  kvtf::guarded([&] {
    unsigned i = 0;
    for (auto _ : state) {
      x = kInputs.x[i & 63];
      y = kInputs.y[i & 63];
      ++i;
      mx = static_cast<double>(x);
      my = static_cast<double>(y);
      sink = parser.Eval();
    }
  });
}

Fn compile_quorvex(const char* text) {
  std::u16string t(text, text + std::char_traits<char>::length(text));
  uint32_t h = 0;
  qxCompile(t.c_str(), nullptr, &h);
  return reinterpret_cast<Fn>(h);
}



std::string run_name(const Formula& f, int evaluator) { return std::string(kEvaluatorNames[evaluator]) + "/" + f.name; }

void print_summary(const std::map<std::string, double>& ns) {
  std::printf("\n%-28s %9s %9s %9s %9s   %8s %8s %8s\n", "formula (ns per evaluation)", "quorvex", "native", "x87",
              "muparser", "q/native", "q/x87", "mup/q");
  double log_sum[3] = {0, 0, 0};
  int count = 0;
  for (const Formula& f : kFormulas) {
    double t[kEvaluatorCount];
    bool complete = true;
    for (int e = 0; e < kEvaluatorCount; ++e) {
      const auto it = ns.find(run_name(f, e));
      complete = complete && it != ns.end();
      t[e] = complete ? it->second : 0;
    }
    if (!complete) continue;
    const double r[3] = {t[kQuorvex] / t[kNative], t[kQuorvex] / t[kX87], t[kMuparser] / t[kQuorvex]};
    std::printf("%-28s %9.2f %9.2f %9.2f %9.2f   %8.3f %8.3f %8.2f\n", f.name, t[kQuorvex], t[kNative], t[kX87],
                t[kMuparser], r[0], r[1], r[2]);
    for (int k = 0; k < 3; ++k) log_sum[k] += std::log(r[k]);
    ++count;
  }
  if (count == 0) return;
  std::printf("%-28s %9s %9s %9s %9s   %8.3f %8.3f %8.2f\n", "geometric mean", "", "", "", "",
              std::exp(log_sum[0] / count), std::exp(log_sum[1] / count), std::exp(log_sum[2] / count));
}

}  // namespace

int main(int argc, char** argv) {
  use_calculator_setting();
  for (const Formula& f : kFormulas) {
    const Fn q = compile_quorvex(f.quorvex);
    if (!q) {
      std::fprintf(stderr, "%s does not compile\n", f.quorvex);
      return 1;
    }
    // All four must compute the same value, or the times compare different work.
    x = 0.3L;
    y = 0.7L;
    const long double want = kvtf::guarded(f.native);
    mu::Parser parser;
    double mx = 0.3, my = 0.7;
    parser.DefineVar("x", &mx);
    parser.DefineVar("y", &my);
    parser.SetExpr(f.muparser);
    const long double got[] = {kvtf::guarded(q), kvtf::guarded(f.x87), parser.Eval()};
    for (const long double g : got)
      if (std::fabs(g - want) > 1e-12L * std::fabs(want)) {
        std::fprintf(stderr, "%s: evaluators disagree (%.18Lg, %.18Lg)\n", f.name, want, g);
        return 1;
      }
    benchmark::RegisterBenchmark(run_name(f, kQuorvex).c_str(), run_function, q);
    benchmark::RegisterBenchmark(run_name(f, kNative).c_str(), run_function, f.native);
    benchmark::RegisterBenchmark(run_name(f, kX87).c_str(), run_function, f.x87);
    benchmark::RegisterBenchmark(run_name(f, kMuparser).c_str(), run_muparser, f.muparser);
  }
  benchmark::Initialize(&argc, argv);
  MedianReporter collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  print_summary(collector.times);
  benchmark::Shutdown();
  return 0;
}
