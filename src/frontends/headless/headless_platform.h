// The headless platform: VideoMemory and the DAC live in memory, frames run unpaced, and the
// text screen and the failure line go to the console stream (standard output by default).
#pragma once

#include "platform/platform.h"

namespace kepl {

// There is no keyboard: without a frame limit only a break request ends the show, and a held
// last frame, which nobody sees, is let go at once.
class HeadlessPlatform final : public HostPlatform {
 public:
  using HostPlatform::HostPlatform;

 protected:
  bool WaitForEvents(std::optional<Clock::time_point> until) override { return !until; }
};

}  // namespace kepl
