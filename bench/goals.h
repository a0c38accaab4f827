// Speed goals: a benchmark's time at most a given multiple of another's, checked after the run.
#pragma once

#include <string>
#include <vector>

namespace kepl::bench {

struct Goal {
  std::string Benchmark;
  std::string Baseline;
  double MaxRatio;
};

// Returns true, so that a goal can be registered as a constant beside its benchmark.
bool AddGoal(Goal goal);
const std::vector<Goal>& Goals();

}  // namespace kepl::bench

// KEPL_BENCH_GOAL(BM_Frame, BM_Floor, 4.0): BM_Frame takes at most 4 times as long as BM_Floor.
#define KEPL_BENCH_GOAL(benchmark, baseline, ratio)               \
  [[maybe_unused]] static const bool benchmark##_goal_registered = \
      ::kepl::bench::AddGoal({#benchmark, #baseline, ratio})
