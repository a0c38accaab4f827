// The frame rate: times the presented frames and reports frames per second and time per frame.
#pragma once

#include <chrono>
#include <cstdio>

#include "platform/platform.h"

namespace kepl {

class FrameStats final : public FrameSink {
 public:
  void Frame(const Picture& videoMemory, const Dac& dac) override;
  // One line: the run's seed, so that it can be played again, the frames presented, and their
  // rate over the span from the end of the first frame to the end of the last. The time a frame
  // is what computing one takes where nothing paces the show, else the wall time between them.
  void Report(std::FILE* out, uint32_t seed, bool paced) const;

 private:
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point first_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace kepl
