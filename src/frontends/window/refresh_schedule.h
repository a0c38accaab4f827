// The display's refreshes, where it runs more slowly than the show: which frames it gets.
#pragma once

#include <optional>

#include "platform/frame_pacer.h"

namespace kepl {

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
