#include "goals.h"

#include <utility>

namespace kepl::bench {
namespace {

// Filled while the benchmark files' constants are initialised, before main.
std::vector<Goal>& Registry() {
  static std::vector<Goal> goals;
  return goals;
}

}  // namespace

bool AddGoal(Goal goal) {
  Registry().push_back(std::move(goal));
  return true;
}

const std::vector<Goal>& Goals() { return Registry(); }

}  // namespace kepl::bench
