// The console report, followed by every benchmark's time as a multiple of the floor's and the
// goals met or missed, so that one run shows both.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kepl::bench {

// A copy and a clear of 64,000 bytes: the least any frame has to cost.
inline constexpr const char* FloorName = "BM_Floor";

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // False when a goal whose two benchmarks both ran was missed.
  bool GoalsMet() const { return goalsMet_; }

 private:
  void PrintRatios(double floorSeconds);
  void PrintFigures();
  void PrintGoals();
  void PrintAllowances();
  void PrintComparisons();
  // The benchmark's counter, if the benchmark ran and has it.
  const double* CounterOf(const std::string& benchmark, const std::string& counter) const;

  struct Timing {
    std::string Name;  // with its arguments, without how it is timed
    double Seconds;    // CPU time per iteration (or the benchmark's own); the least over repetitions
    std::map<std::string, double> Counters;  // its figures, as the first repetition gave them
  };
  const Timing* Find(const std::string& name) const;

  // In the order the benchmarks were registered, however the runs were interleaved.
  std::map<std::pair<int64_t, int64_t>, Timing> timings_;
  bool goalsMet_ = true;
};

}  // namespace kepl::bench
