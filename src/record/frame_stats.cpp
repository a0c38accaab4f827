/*
 * Keeps only a count and the times of the first and latest frames, from which the report works out
 * an average.
 */
#include "record/frame_stats.h"

#include <cinttypes>

namespace kepl {

void FrameStats::Frame(const Picture&, const Dac&) {
  last_ = std::chrono::steady_clock::now();
  if (frames_++ == 0) first_ = last_;
}

void FrameStats::Report(std::FILE* out, uint32_t seed, bool paced) const {
  const auto frames = static_cast<unsigned long long>(frames_);
  const double seconds = std::chrono::duration<double>(last_ - first_).count();
  // Keeps the divisions below from a zero divisor: a single frame spans no interval.
  if (frames_ < 2 || seconds <= 0) {
    std::fprintf(out, "kepl: seed %" PRIu32 ", too few frames to time (%llu)\n", seed, frames);
    return;
  }
  // 71 frames over one second make 70 intervals: 70.0 frames per second, 14285.714 µs each.
  const auto intervals = double(frames_ - 1);
  std::fprintf(out, "kepl: seed %" PRIu32 ", %llu frames, %.1f frames per second, %.3f µs %s\n",
               seed, frames, intervals / seconds, seconds / intervals * 1e6,
               paced ? "of wall time a frame, paced" : "to compute a frame");
}

}  // namespace kepl
