/*
 * Keeps the goals and comparisons in two lists, each built inside its function on first use, so
 * that a constant in another file can append to it whatever order the files are initialised in.
 */
#include "goals.h"

#include <utility>

namespace kepl::bench {
namespace {

// Filled while the benchmark files' constants are initialised, before main.
std::vector<Goal>& GoalRegistry() {
  static std::vector<Goal> goals;
  return goals;
}

std::vector<Comparison>& ComparisonRegistry() {
  static std::vector<Comparison> comparisons;
  return comparisons;
}

}  // namespace

bool AddGoal(Goal goal) {
  GoalRegistry().push_back(std::move(goal));
  return true;
}

bool AddComparison(Comparison comparison) {
  ComparisonRegistry().push_back(std::move(comparison));
  return true;
}

const std::vector<Goal>& Goals() { return GoalRegistry(); }
const std::vector<Comparison>& Comparisons() { return ComparisonRegistry(); }

}  // namespace kepl::bench
