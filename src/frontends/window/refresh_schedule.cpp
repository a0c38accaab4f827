/*
 * Counts whole intervals on from the last presented refresh.
 */
#include "frontends/window/refresh_schedule.h"

namespace kepl {

RefreshSchedule::Clock::time_point RefreshSchedule::NextRefresh(Clock::time_point now) const {
  if (!last_) return now;
  const Clock::time_point first = *last_ + interval_;
  if (now <= first) return first;
  // Rounds up: with interval 20 and first 100, now 105 or 120 gives 120.
  return first + (now - first + interval_ - Clock::duration(1)) / interval_ * interval_;
}

}  // namespace kepl
