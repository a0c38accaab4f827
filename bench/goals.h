// Goals, checked after the run: a benchmark's time at most a given multiple of another's, or one
// of its figures (a counter) at most a given value.
#pragma once

#include <string>
#include <vector>

namespace kepl::bench {

struct Goal {
  std::string Benchmark;
  std::string Baseline;
  double MaxRatio;
};

struct Limit {
  std::string Benchmark;
  std::string Counter;
  double Max;
};

// Return true, so that a goal can be registered as a constant beside its benchmark.
bool AddGoal(Goal goal);
bool AddLimit(Limit limit);
const std::vector<Goal>& Goals();
const std::vector<Limit>& Limits();

}  // namespace kepl::bench

// KEPL_BENCH_GOAL(BM_Frame, BM_Floor, 4.0): BM_Frame takes at most 4 times as long as BM_Floor.
#define KEPL_BENCH_GOAL(benchmark, baseline, ratio)               \
  [[maybe_unused]] static const bool benchmark##_goal_registered = \
      ::kepl::bench::AddGoal({#benchmark, #baseline, ratio})

// KEPL_BENCH_LIMIT(BM_GifCycle, bytes, 1716887): BM_GifCycle's counter "bytes" at most 1716887.
#define KEPL_BENCH_LIMIT(benchmark, counter, max)                  \
  [[maybe_unused]] static const bool benchmark##_limit_registered = \
      ::kepl::bench::AddLimit({#benchmark, #counter, max})
