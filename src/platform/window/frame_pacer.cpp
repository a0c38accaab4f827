/*
 * Counts frames from an anchor time and restarts both when too late.
 */
#include "platform/window/frame_pacer.h"

namespace kepl {

FramePacer::Clock::time_point FramePacer::FrameDue(Clock::time_point now) {
  using std::chrono::nanoseconds;
  ++frames_;
  // At 70 per second, frame 1 is due 14285714 ns after the anchor.
  const auto due = anchor_ + nanoseconds(int64_t(frames_ * 1'000'000'000 / framesPerSecond_));
  if (now - due > nanoseconds(1'000'000'000 / framesPerSecond_)) {
    anchor_ = now;
    frames_ = 0;
    return now;
  }
  return due;
}

}  // namespace kepl
