// Goals, checked after the run: a benchmark's time at most a given multiple of another's or at
// most a given time more, or one of its figures (a counter) at most or at least the same figure
// of another benchmark.
#pragma once

#include <string>
#include <vector>

namespace kepl::bench {

struct Goal {
  std::string Benchmark;
  std::string Baseline;
  double MaxRatio;
};

struct Allowance {
  std::string Benchmark;
  std::string Baseline;
  double MaxExtraSeconds;
};

struct Comparison {
  std::string Benchmark;
  std::string Counter;
  bool AtMost;  // else at least
  std::string Baseline;
  double Factor = 1;  // of the baseline's figure
};

// Return true, so that a goal can be registered as a constant beside its benchmark.
bool AddGoal(Goal goal);
bool AddAllowance(Allowance allowance);
bool AddComparison(Comparison comparison);
const std::vector<Goal>& Goals();
const std::vector<Allowance>& Allowances();
const std::vector<Comparison>& Comparisons();

}  // namespace kepl::bench

// KEPL_BENCH_GOAL(BM_Frame, BM_Floor, 4.0): BM_Frame takes at most 4 times as long as BM_Floor.
#define KEPL_BENCH_GOAL(benchmark, baseline, ratio)               \
  [[maybe_unused]] static const bool benchmark##_goal_registered = \
      ::kepl::bench::AddGoal({#benchmark, #baseline, ratio})

// KEPL_BENCH_AT_MOST_MORE(BM_CrtWindow, BM_Window, 0.002): BM_CrtWindow takes at most 2 ms
// more than BM_Window.
#define KEPL_BENCH_AT_MOST_MORE(benchmark, baseline, seconds)                  \
  [[maybe_unused]] static const bool benchmark##_allowance_registered = \
      ::kepl::bench::AddAllowance({#benchmark, #baseline, seconds})

// KEPL_BENCH_AT_MOST(BM_WebmCycle, bytes, BM_Mp4Cycle): BM_WebmCycle's counter "bytes" at most
// BM_Mp4Cycle's; KEPL_BENCH_AT_LEAST likewise.
#define KEPL_BENCH_AT_MOST(benchmark, counter, baseline)                     \
  [[maybe_unused]] static const bool benchmark##_##counter##_at_most_registered = \
      ::kepl::bench::AddComparison({#benchmark, #counter, true, #baseline})
// KEPL_BENCH_AT_MOST_TIMES(Sixel1x1, "BM_SixelFrame/x:1/y:1", bytes_per_frame, 1.15,
// "BM_Img2SixelFrame/x:1/y:1"): a benchmark with arguments, by its full name, its counter at most
// 1.15 times the baseline's.
#define KEPL_BENCH_AT_MOST_TIMES(id, benchmark, counter, factor, baseline)   \
  [[maybe_unused]] static const bool id##_at_most_registered =              \
      ::kepl::bench::AddComparison({benchmark, #counter, true, baseline, factor})
#define KEPL_BENCH_AT_LEAST(benchmark, counter, baseline)                     \
  [[maybe_unused]] static const bool benchmark##_##counter##_at_least_registered = \
      ::kepl::bench::AddComparison({#benchmark, #counter, false, #baseline})
