// The show's clock: when each frame is due at a paced frontend's rate, and what becomes of the
// frames that come late. The one pacer of every frontend; the platform keeps it (platform.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kepl {

// What a paced frontend does when the show falls behind its clock.
enum class PacePolicy : uint8_t {
  // The show keeps its time, as a picture that goes out over a line must: a frame whose time is
  // over before it can be seen is left out, and the frames after it are due as if it had been
  // shown.
  DropLateFrames,
  // Every frame is shown: one a little late is followed at once by the next, which catches up;
  // one more than a frame's time late (a stalled machine, a stopped process) starts the clock
  // anew, so the show slows down there instead of racing through the missed frames.
  RestartAfterStall,
};

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer(uint32_t framesPerSecond, PacePolicy policy)
      : framesPerSecond_(framesPerSecond), policy_(policy) {}

  // When frame `frame` ends. The clock starts with the first frame asked of, which begins
  // `now`; frame k after it ends k frame times later, each worked out from the start, so that
  // rounding never adds up to drift.
  Clock::time_point Due(uint64_t frame, Clock::time_point now);
  // Whether the frame is left out because its time is over by `seen`, when it would be seen:
  // now, or later where sending it takes time. Only when dropping late frames.
  bool LeftOut(uint64_t frame, Clock::time_point seen);
  // The frame is done: when to wait until. After a stall, when restarting, the clock starts
  // anew with the frame ending now.
  Clock::time_point FrameEnds(uint64_t frame, Clock::time_point now);
  // The clock starts anew with the next frame asked of, as at the first.
  void Restart() { start_.reset(); }

 private:
  Clock::duration Frames(uint64_t count) const;

  uint32_t framesPerSecond_;
  PacePolicy policy_;
  std::optional<Clock::time_point> start_;  // when frame startFrame_ began
  uint64_t startFrame_ = 0;
};

}  // namespace kepl
