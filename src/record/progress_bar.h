// A progress line for headless recordings, on a terminal only: with a length, a bar, frames done,
// frames per second and time left; without one, frames, the time of show they make, bytes
// written and frames per second, as long as the run goes on.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "record/recorder.h"

namespace kepl {

// The line of a run with a length, e.g.
// "[#######-----------------] 312/1016 frames  2140 fps  0:01 left".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);
// The line of a run without one, e.g. "1234 frames  0:17.6 of show  11.5 MB  2140 fps"; the
// bytes only when there is a recording.
std::string UnendingLine(uint64_t done, std::optional<uint64_t> bytes, double seconds);

class ProgressBar final : public FrameSink {
 public:
  // Draws on `terminal` only when it is one; otherwise the bar is silent. `recording`, if
  // given, outlives the bar.
  ProgressBar(std::optional<uint64_t> totalFrames, const Recorder* recording,
              std::FILE* terminal);

  // Redraws a few times a second and at the last frame. The line ends with a line break, so
  // whatever the program writes next starts on a fresh line below the bar.
  void Frame(const Picture& videoMemory, const Dac& dac) override;

 private:
  using Clock = std::chrono::steady_clock;

  std::string Line(double seconds) const;

  std::optional<uint64_t> total_;
  const Recorder* recording_;
  std::FILE* terminal_;
  bool enabled_;
  bool drawn_ = false;
  uint64_t done_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDraw_ = start_;
};

}  // namespace kepl
