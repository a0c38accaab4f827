/*
 * Keeps the picture, palette, frame count and requests that the show's calls change, and hands
 * them to the frontend's hooks. A frame runs from PresentFrame, which counts it, to KeyWaiting,
 * which passes it to the sinks, acts on a stop, shows it and waits. Break and stop requests only
 * set atomics, which KeyWaiting and WriteConsoleLine act on later.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace kepl {
namespace {

constexpr FailureSite AllocateSite{0x0000, 0x0035};

}  // namespace

Platform::Platform(PlatformConfig config) : config_(std::move(config)) {}

Platform::~Platform() = default;

void Platform::SetGraphicsMode() {
  videoMemory_.fill(0);
  ShowGraphicsScreen();
}

void Platform::SetTextMode() { ShowTextScreen(); }

Picture& Platform::AllocateBackBuffer() {
  // A second call frees the earlier buffer, so references to that one end here; nothrow turns a
  // lack of memory into the numbered failure below.
  backBuffer_.reset(new (std::nothrow) Picture{});
  if (!backBuffer_) ReportFailure(FailureNumber(Failure::OutOfMemory), AllocateSite);
  return *backBuffer_;
}

void Platform::PresentFrame(Picture& buffer) {
  videoMemory_ = buffer;
  buffer.fill(0);
  ++framesPresented_;
}

void Platform::WriteDacEntries(uint8_t start, std::span<const uint8_t> rgb) {
  size_t at = size_t{start} * 3;
  while (!rgb.empty()) {  // entry 255 is followed by entry 0
    // Six bytes from entry 255 start at offset 765: three fill that entry, the other three go to
    // offset 0.
    const size_t run = std::min(rgb.size(), dac_.size() - at);
    std::copy_n(rgb.begin(), run, dac_.begin() + at);
    rgb = rgb.subspan(run);
    at = 0;
  }
  for (uint8_t& value : dac_) value &= 0x3F;  // entries not written have six bits already
}

bool Platform::KeyWaiting() {
  for (FrameSink* sink : sinks_) sink->Frame(videoMemory_, dac_);
  if (const int signal = stopSignal_.load()) ExitProgram(StoppedStatus(signal));
  // PresentFrame has already counted this frame, so a limit of 3 makes the third one last, and
  // later frames too.
  const bool last = config_.FrameLimit && framesPresented_ >= *config_.FrameLimit;
  ShowFrame(videoMemory_, dac_, last);
  bool key = last;
  if (last && config_.HoldLastFrame) {
    key = WaitForEvents(std::nullopt);
  } else if (!last) {
    const Clock::time_point now = Clock::now();
    key = WaitForEvents(pacer_ ? pacer_->FrameEnds(framesPresented_, now) : now);
  }
  return key || breakKeyWaiting_.load();
}

std::optional<Platform::Clock::time_point> Platform::LastFrameDue() {
  const std::optional<uint64_t> limit = config_.FrameLimit;
  if (!pacer_ || !limit || framesPresented_ >= *limit) return std::nullopt;
  const Clock::time_point now = Clock::now();
  // Without this call, an unset clock would start at frame limit - 1 and put its end just one
  // frame time from now.
  pacer_->Due(framesPresented_, now);  // the clock started by this frame, if it is not yet
  return pacer_->Due(*limit - 1, now);
}

void Platform::SeedRandom() { random_.Seed(config_.Seed); }

void Platform::WriteConsoleLine(std::string_view text) {
  WriteConsole(text);
  WriteConsole("\n");
  if (breakRequested_.exchange(false)) {
    breakKeyWaiting_ = false;  // the waiting keystrokes are read and discarded
    WriteConsole("^C\n");
    ExitProgram(BreakStatus);
  }
}

void Platform::ExitProgram(int status) { throw ProgramExit{status}; }

void Platform::ReportFailure(uint8_t number, FailureSite site) {
  // The longest line is 32 characters plus the terminating null, so 40 bytes hold it.
  char line[40];
  std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.\n", unsigned{number},
                unsigned{site.Segment}, unsigned{site.Offset});
  WriteFailureLine(line);
  throw ProgramExit{number};
}

void Platform::RequestBreak() {
  breakRequested_ = true;
  breakKeyWaiting_ = true;
}

void Platform::RequestStop(int signal) { stopSignal_ = signal; }

void Platform::WriteConsole(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), config_.Console);
}

void Platform::WriteFailureLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), config_.Console);
  std::fflush(config_.Console);
}

}  // namespace kepl
