// A progress line for long headless runs, on a terminal only: frames done, frames per second
// and time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace kepl {

// The line itself, e.g. "[#######-----------------]   312/1016 frames   2140 fps   0:01 left".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);

class ProgressBar final : public FrameSink {
 public:
  // Draws on `terminal` only when it is one; otherwise the bar is silent.
  ProgressBar(uint64_t totalFrames, std::FILE* terminal);

  // Redraws a few times a second and at the last frame. The line ends with a line break, so
  // whatever the program writes next starts on a fresh line below the bar.
  void Frame(const Picture& videoMemory, const Dac& dac) override;

 private:
  using Clock = std::chrono::steady_clock;

  uint64_t total_;
  std::FILE* terminal_;
  bool enabled_;
  bool drawn_ = false;
  uint64_t done_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_ = start_;
};

}  // namespace kepl
