// A console reporter that also keeps the CPU time per iteration of every benchmark for a
// summary: the median of the repetitions when there are several, else the single run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string key = r.run_name.function_name;
      if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[key] = r.GetAdjustedCPUTime();
        medians_.insert(key);
      } else if (r.run_type == Run::RT_Iteration && !medians_.count(key)) {
        times[key] = r.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // in the benchmark's time unit

 private:
  std::set<std::string> medians_;
};

// Runs the registered benchmarks, then `summary` over the ns per call of each (the
// benchmarks report microseconds).
template <class Summary>
int run_with_summary(int& argc, char** argv, Summary summary) {
  benchmark::Initialize(&argc, argv);
  MedianReporter collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::map<std::string, double> ns;
  for (const auto& [name, us] : collector.times) ns[name] = us * 1000;
  summary(ns);
  benchmark::Shutdown();
  return 0;
}
