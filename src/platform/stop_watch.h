// The stop watch: while it lives, SIGTERM and SIGHUP end the program at the end of the frame.
#pragma once

#include <array>
#include <csignal>

#include "platform/platform.h"

namespace kepl {

class StopWatch {
 public:
  // A second signal of the same kind takes its default action at once, for when the program
  // cannot reach the end of a frame (a recording blocked on a full pipe).
  explicit StopWatch(Platform& platform);
  ~StopWatch();  // puts back the handlers it replaced
  StopWatch(const StopWatch&) = delete;
  StopWatch& operator=(const StopWatch&) = delete;

 private:
  static constexpr std::array<int, 2> Signals{SIGTERM, SIGHUP};
  std::array<struct sigaction, Signals.size()> previous_{};
};

}  // namespace kepl
