#include "goals.h"

#include <utility>

namespace kepl::bench {
namespace {

// Filled while the benchmark files' constants are initialised, before main.
std::vector<Goal>& GoalRegistry() {
  static std::vector<Goal> goals;
  return goals;
}

std::vector<Limit>& LimitRegistry() {
  static std::vector<Limit> limits;
  return limits;
}

}  // namespace

bool AddGoal(Goal goal) {
  GoalRegistry().push_back(std::move(goal));
  return true;
}

bool AddLimit(Limit limit) {
  LimitRegistry().push_back(std::move(limit));
  return true;
}

const std::vector<Goal>& Goals() { return GoalRegistry(); }
const std::vector<Limit>& Limits() { return LimitRegistry(); }

}  // namespace kepl::bench
