/*
 * Counts presented frames and keeps one status line redrawn in place on a terminal. When a redraw
 * is due, the elapsed time goes to Line, which chooses the bar for a run with a known length or
 * the open-ended text for one without. The result is cut to the terminal's width before it is
 * drawn. Frames are counted even when drawing is off or skipped, so the rates and totals stay
 * right.
 */
#include "record/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace kepl {
namespace {

constexpr int BarWidth = 24;
constexpr auto RedrawInterval = std::chrono::milliseconds(100);

std::string Duration(double seconds) {
  // Rounds to the nearest second before splitting, so 59.6 prints as 1:00 and not 0:60.
  const auto whole = uint64_t(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                static_cast<unsigned long long>(whole % 60));
  return text;
}

}  // namespace

std::string ProgressLine(uint64_t done, uint64_t total, double seconds) {
  // The arithmetic is unsigned: a count past the total would wrap total - done and overfill the
  // bar.
  done = std::min(done, total);
  // Rounded down, so the bar is full only at the end: 312 of 1016 gives 7488 / 1016 = 7 marks. A
  // total of 0 shows full and avoids the division.
  const auto filled = size_t(total ? done * BarWidth / total : BarWidth);
  const double fps = seconds > 0 ? double(done) / seconds : 0;
  const std::string left = fps > 0 ? Duration(double(total - done) / fps) : "-:--";
  char text[128];
  std::snprintf(text, sizeof text, "[%s%s] %llu/%llu frames  %.0f fps  %s left",
                std::string(filled, '#').c_str(), std::string(BarWidth - filled, '-').c_str(),
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), fps,
                left.c_str());
  return text;
}

// Adding half the rate rounds to the nearest tenth: at 70 frames per second, 1234 frames give
// (12340 + 35) / 70 = 176 tenths, shown as 0:17.6.
std::string UnendingLine(uint64_t done, std::optional<uint64_t> bytes, double seconds) {
  const double fps = seconds > 0 ? double(done) / seconds : 0;
  // The show's own time, in tenths of a second.
  const uint64_t tenths = (done * 10 + ShowFramesPerSecond / 2) / ShowFramesPerSecond;
  char written[32] = "";
  if (bytes) std::snprintf(written, sizeof written, "  %.1f MB", double(*bytes) / 1e6);
  char text[128];
  std::snprintf(text, sizeof text, "%llu frames  %llu:%02llu.%llu of show%s  %.0f fps",
                static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10), written, fps);
  return text;
}

ProgressBar::ProgressBar(std::optional<uint64_t> totalFrames, const Recorder* recording,
                         std::FILE* terminal)
    : total_(totalFrames),
      recording_(recording),
      terminal_(terminal),
      enabled_(::isatty(::fileno(terminal)) != 0) {}

std::string ProgressBar::Line(double seconds) const {
  if (total_) return ProgressLine(done_, *total_, seconds);
  const std::optional<uint64_t> bytes =
      recording_ ? std::optional(recording_->BytesWritten()) : std::nullopt;
  return UnendingLine(done_, bytes, seconds);
}

void ProgressBar::Frame(const Picture&, const Dac&) {
  ++done_;
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The last frame skips the interval check, or the bar could stop short of its total.
  const bool last = total_ && done_ == *total_;
  if (!last && now - lastDraw_ < RedrawInterval) return;
  lastDraw_ = now;
  std::string line = Line(std::chrono::duration<double>(now - start_).count());
  // A line that wrapped would leave its first part behind each time the bar backs up; the
  // last column stays free too, where a terminal would wrap before the line is cleared.
  winsize size{};
  // If the width is unknown or reported as 0, the line stays whole.
  if (::ioctl(::fileno(terminal_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      line.size() >= size.ws_col) {
    line.resize(size.ws_col - 1u);
  }
  // Back up over the previous bar, then draw and clear the rest of the line.
  std::fprintf(terminal_, "%s\r%s\033[K\n", drawn_ ? "\033[A" : "", line.c_str());
  std::fflush(terminal_);
  // The first draw must not move up, since the line above belongs to earlier output.
  drawn_ = true;
}

}  // namespace kepl
