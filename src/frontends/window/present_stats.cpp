/*
 * Keeps running figures instead of a list of intervals, so memory stays constant however long the
 * show runs. Shown must get its times in order; Report only reads.
 */
#include "frontends/window/present_stats.h"

#include <algorithm>
#include <cmath>

namespace kepl {

void PresentStats::Shown(Clock::time_point at) {
  ++shown_;
  if (last_) {
    const double interval = std::chrono::duration<double, std::milli>(at - *last_).count();
    const auto intervals = double(shown_ - 1);
    least_ = intervals == 1 ? interval : std::min(least_, interval);
    greatest_ = intervals == 1 ? interval : std::max(greatest_, interval);
    const double delta = interval - mean_;
    mean_ += delta / intervals;
    // One factor uses the old mean, the other the new: intervals of 10 and 20 ms add 10 * 5 = 50.
    squares_ += delta * (interval - mean_);
  }
  last_ = at;
}

void PresentStats::Report(std::FILE* out) const {
  std::fprintf(out, "kepl: %llu frames shown, %llu left out", static_cast<unsigned long long>(shown_),
               static_cast<unsigned long long>(leftOut_));
  if (shown_ < 2) {
    std::fputs("\n", out);
    return;
  }
  // Divides by the number of intervals, at least one here: 50 over two gives 5 ms.
  const double deviation = std::sqrt(squares_ / double(shown_ - 1));
  std::fprintf(out,
               "; between presents %.2f ms on average, standard deviation %.2f ms, "
               "%.2f to %.2f ms\n",
               mean_, deviation, least_, greatest_);
}

}  // namespace kepl
