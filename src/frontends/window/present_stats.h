// What the window presented: the frames shown and left out, and the steadiness of the
// intervals between presents.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace kepl {

class PresentStats {
 public:
  using Clock = std::chrono::steady_clock;

  void Shown(Clock::time_point at);
  void LeftOut() { ++leftOut_; }

  // One line: the frames shown and left out; the intervals' mean, standard deviation, least
  // and greatest, in milliseconds.
  void Report(std::FILE* out) const;

 private:
  uint64_t shown_ = 0;
  uint64_t leftOut_ = 0;
  std::optional<Clock::time_point> last_;
  // Welford's running mean and sum of squared deviations, in milliseconds.
  double mean_ = 0;
  double squares_ = 0;
  double least_ = 0;
  double greatest_ = 0;
};

}  // namespace kepl
