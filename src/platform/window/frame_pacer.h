// The show's own clock: when each frame is due, at a fixed rate, from a steady clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace kepl {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(uint32_t framesPerSecond, Clock::time_point start)
      : framesPerSecond_(framesPerSecond), anchor_(start) {}

  // When the frame that has just been computed is due to end. Frame k ends at start + k/rate,
  // each worked out from the start, so rounding never adds up to drift. A frame that is a
  // little late is followed at once by the next, which catches up; one that is more than a
  // frame's time late (a stalled machine, a stopped process) moves the start to now, so the
  // show slows down there instead of racing through the missed frames.
  Clock::time_point FrameDue(Clock::time_point now);

 private:
  uint32_t framesPerSecond_;
  Clock::time_point anchor_;
  uint64_t frames_ = 0;
};

}  // namespace kepl
