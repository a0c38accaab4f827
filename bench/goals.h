// Goals, checked after the run: a benchmark's time at most a given multiple of another's, or one
// of its figures (a counter) at most or at least the same figure of another benchmark.
#pragma once

#include <string>
#include <vector>

namespace kepl::bench {

struct Goal {
  std::string Benchmark;
  std::string Baseline;
  double MaxRatio;
};

struct Comparison {
  std::string Benchmark;
  std::string Counter;
  bool AtMost;  // else at least
  std::string Baseline;
};

// Return true, so that a goal can be registered as a constant beside its benchmark.
bool AddGoal(Goal goal);
bool AddComparison(Comparison comparison);
const std::vector<Goal>& Goals();
const std::vector<Comparison>& Comparisons();

}  // namespace kepl::bench

// KEPL_BENCH_GOAL(BM_Frame, BM_Floor, 4.0): BM_Frame takes at most 4 times as long as BM_Floor.
#define KEPL_BENCH_GOAL(benchmark, baseline, ratio)               \
  [[maybe_unused]] static const bool benchmark##_goal_registered = \
      ::kepl::bench::AddGoal({#benchmark, #baseline, ratio})

// KEPL_BENCH_AT_MOST(BM_WebmCycle, bytes, BM_Mp4Cycle): BM_WebmCycle's counter "bytes" at most
// BM_Mp4Cycle's; KEPL_BENCH_AT_LEAST likewise.
#define KEPL_BENCH_AT_MOST(benchmark, counter, baseline)                     \
  [[maybe_unused]] static const bool benchmark##_##counter##_at_most_registered = \
      ::kepl::bench::AddComparison({#benchmark, #counter, true, #baseline})
#define KEPL_BENCH_AT_LEAST(benchmark, counter, baseline)                     \
  [[maybe_unused]] static const bool benchmark##_##counter##_at_least_registered = \
      ::kepl::bench::AddComparison({#benchmark, #counter, false, #baseline})
