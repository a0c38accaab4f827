/*
 * Works out frame due times from an anchor and a count, and refresh times from the last presented
 * refresh; nothing here waits.
 */
#include "frontends/window/frame_pacer.h"

namespace kepl {

using std::chrono::nanoseconds;

FramePacer::Clock::time_point FramePacer::DueAfter(uint64_t frames) const {
  return anchor_ + nanoseconds(int64_t(frames * 1'000'000'000 / framesPerSecond_));
}

FramePacer::Clock::time_point FramePacer::FrameDue(Clock::time_point now) {
  const auto due = DueAfter(++frames_);
  if (now - due > nanoseconds(1'000'000'000 / framesPerSecond_)) {
    anchor_ = now;
    frames_ = 0;
    return now;
  }
  return due;
}

RefreshSchedule::Clock::time_point RefreshSchedule::NextRefresh(Clock::time_point now) const {
  if (!last_) return now;
  const Clock::time_point first = *last_ + interval_;
  if (now <= first) return first;
  // Rounds up to whole intervals: with an interval of 10 ticks, 1 or 10 ticks past first gives
  // one, 11 gives two.
  return first + (now - first + interval_ - Clock::duration(1)) / interval_ * interval_;
}

}  // namespace kepl
