/*
 * Turns frame numbers into deadlines counted from one stored start, which the first question sets
 * and a restart moves.
 */
#include "platform/frame_pacer.h"

namespace kepl {

FramePacer::Clock::duration FramePacer::Frames(uint64_t count) const {
  // Multiplying before dividing keeps the error under a nanosecond: at 70 frames a second, 7
  // frames give exactly 100,000,000 ns.
  return std::chrono::nanoseconds(int64_t(count * 1'000'000'000 / framesPerSecond_));
}

FramePacer::Clock::time_point FramePacer::Due(uint64_t frame, Clock::time_point now) {
  if (!start_) {
    start_ = now;
    startFrame_ = frame;
  }
  return *start_ + Frames(frame - startFrame_ + 1);
}

bool FramePacer::LeftOut(uint64_t frame, Clock::time_point seen) {
  return policy_ == PacePolicy::DropLateFrames && seen > Due(frame, seen);
}

FramePacer::Clock::time_point FramePacer::FrameEnds(uint64_t frame, Clock::time_point now) {
  const Clock::time_point due = Due(frame, now);
  if (policy_ == PacePolicy::RestartAfterStall && now - due > Frames(1)) {
    start_ = now;
    startFrame_ = frame + 1;
    return now;
  }
  return due;
}

}  // namespace kepl
