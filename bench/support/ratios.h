// Figures that compare benchmarks of one run: the program's own main runs
// them all, keeps each one's time per iteration, and hands the table to a
// summary that prints the ratios against their goals.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Timing {
  double realNs = 0, cpuNs = 0;  // per iteration
};
using Timings = std::map<std::string, Timing>;

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(Timings& out) : out_(out) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark.
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = r.run_name.function_name;
      if (!median && medians_.count(name)) continue;
      if (median) medians_[name] = true;
      const double perIter = 1e9 / static_cast<double>(r.iterations);
      out_[name] = Timing{r.real_accumulated_time * perIter, r.cpu_accumulated_time * perIter};
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Timings& out_;
  std::map<std::string, bool> medians_;
};

// True and the timing when the benchmark ran (a filter may have left it out).
inline bool Find(const Timings& t, const char* name, Timing& out) {
  auto it = t.find(name);
  if (it == t.end()) return false;
  out = it->second;
  return true;
}

// One line of the summary: a figure, and whether it meets its goal.
inline void Line(const char* what, double value, const char* unit, const char* goalText, bool met) {
  std::printf("  %-52s %9.3f %-3s goal %-12s %s\n", what, value, unit, goalText, met ? "met" : "NOT MET");
}

inline int RunWithSummary(int argc, char** argv, const std::function<void(const Timings&)>& summary) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Timings t;
  CollectingReporter reporter(t);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSummary (same run):\n");
  summary(t);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
