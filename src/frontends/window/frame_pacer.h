// The show's own clock: when each frame is due, at a fixed rate, from a steady clock; and the
// display's refreshes, where it runs more slowly than the show.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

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
  // What FrameDue will say of the frame just computed, unless it comes after a stall.
  Clock::time_point NextDue() const { return DueAfter(frames_ + 1); }

 private:
  Clock::time_point DueAfter(uint64_t frames) const;

  uint32_t framesPerSecond_;
  Clock::time_point anchor_;
  uint64_t frames_ = 0;
};

// A display that refreshes every `interval` shows at each refresh the frame that is due then;
// the frames between are left out. A refresh is known from a present that waited for it, or
// taken to come one interval after the refresh of the present before.
class RefreshSchedule {
 public:
  using Clock = FramePacer::Clock;

  explicit RefreshSchedule(Clock::duration interval) : interval_(interval) {}

  // The first refresh at or after `now` that has no frame yet; `now` before any present.
  Clock::time_point NextRefresh(Clock::time_point now) const;
  // Whether the frame shown from `now` until it ends at `due` is the one that refresh gets.
  bool Shows(Clock::time_point now, Clock::time_point due) const { return NextRefresh(now) < due; }
  // A frame was presented for the refresh at `refresh`.
  void Presented(Clock::time_point refresh) { last_ = refresh; }

 private:
  Clock::duration interval_;
  std::optional<Clock::time_point> last_;
};

}  // namespace kepl
