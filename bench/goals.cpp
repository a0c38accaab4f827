/*
 * Holds the three lists of goals that static initialisers append to through the Add functions and
 * that the reporter reads once the benchmarks have run.
 */
#include "goals.h"

#include <utility>

namespace kepl::bench {
namespace {

// Filled while the benchmark files' constants are initialised, before main.
std::vector<Goal>& GoalRegistry() {
  // Constructed at the first call, so a registration from another file's initialiser finds a live
  // vector in whatever order the files are initialised.
  static std::vector<Goal> goals;
  return goals;
}

std::vector<Allowance>& AllowanceRegistry() {
  static std::vector<Allowance> allowances;
  return allowances;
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

bool AddAllowance(Allowance allowance) {
  AllowanceRegistry().push_back(std::move(allowance));
  return true;
}

bool AddComparison(Comparison comparison) {
  ComparisonRegistry().push_back(std::move(comparison));
  return true;
}

const std::vector<Goal>& Goals() { return GoalRegistry(); }
const std::vector<Allowance>& Allowances() { return AllowanceRegistry(); }
const std::vector<Comparison>& Comparisons() { return ComparisonRegistry(); }

}  // namespace kepl::bench
