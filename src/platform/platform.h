// The one seam between the show and the machine: every operation the show asks of its platform.
//
// Platform does the shared work once: VideoMemory and the DAC, the back buffer, the random
// generator, the frame sinks, the frame limit and the hold, the show's clock, the break and stop
// requests, the closing and failure lines. A frontend (headless, window, terminal, browser)
// derives from it and writes only the hooks at the bottom:
//
//   ShowGraphicsScreen, ShowTextScreen   take over the display, and give it back for text
//   ShowFrame                            show a presented frame: VideoMemory through its DAC
//   WaitForEvents                        its events until a time, or until a key; is a key
//                                        waiting?
//   WriteConsole, WriteFailureLine       text; by default to the configured console stream
//   ReadFont                             the font file's bytes
//
// Time is the platform's: a frontend that paces the show chooses a rate and a policy for late
// frames (PaceFrames, frame_pacer.h) and is told until when to wait; it keeps no clock of its own.
// The headless frontend writes no more than WaitForEvents. The browser leaves ShowFrame out too:
// its page runs the frames due in one display refresh together and has only the last of them
// painted, so frames nobody sees cost nothing. A host frontend derives from HostPlatform, whose
// ReadFont takes the configured font file (font_file.h), read once for the run with the POSIX
// file calls that Linux, the BSDs and macOS have; the browser, which has no files, takes the
// bytes its page fetched. The time of day (for
// a seed) is a POSIX call made here.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_status.h"
#include "platform/failure.h"
#include "platform/font_file.h"
#include "platform/frame_pacer.h"
#include "platform/random.h"
#include "platform/video.h"

namespace kepl {

// Where a failure was detected, shown in the failure line as four hex digits, a colon, four more.
struct FailureSite {
  uint16_t Segment;
  uint16_t Offset;
};

// Thrown by ExitProgram and ReportFailure so that the stack unwinds (frontends restore the
// terminal or close the window in their destructors); the entry point returns Status.
struct ProgramExit {
  int Status;
};

// Sees every presented frame together with the palette it is seen under.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void Frame(const Picture& videoMemory, const Dac& dac) = 0;
};

struct PlatformConfig {
  uint32_t Seed = 0;  // the command line makes a run without one a seed from the time of day
  std::shared_ptr<FontFile> Font;  // a host platform's, read once for the run (font_file.h)
  std::optional<uint64_t> FrameLimit;  // a key is waiting from the end of that frame on
  bool HoldLastFrame = false;          // ... or rather, that frame stays until a key
  std::FILE* Console = stdout;         // the text screen and the failure line, by default
};

class Platform {
 public:
  explicit Platform(PlatformConfig config);
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Display. VideoMemory is cleared on entering the graphics mode; the palette stays black
  // until the show's first upload, so nothing of the standard palette is ever seen.
  void SetGraphicsMode();
  void SetTextMode();
  Picture& AllocateBackBuffer();
  // VideoMemory takes what the buffer holds, then the buffer is cleared.
  void PresentFrame(Picture& buffer);
  // Consecutive R, G, B bytes from entry `start` on; the DAC keeps the low six bits of each.
  void WriteDacEntries(uint8_t start, std::span<const uint8_t> rgb);

  // True while a keystroke is waiting; the keystroke is left waiting. The show asks once per
  // frame, last, so this is where a frame is complete: the sinks see it, then the frontend
  // shows it and waits for its events until the frame's time is over.
  bool KeyWaiting();

  void SeedRandom();
  uint16_t Random(uint16_t n) { return random_.Random(n); }

  // The text screen: the line and a line break at the cursor. A pending break request is acted
  // on after the write: "^C" follows and the program ends with status 255.
  void WriteConsoleLine(std::string_view text);
  [[noreturn]] void ExitProgram(int status);
  // "Runtime error NNN at SSSS:OOOO." on standard output, then the end with status `number`
  // (failure.h).
  [[noreturn]] void ReportFailure(uint8_t number, FailureSite site);

  // Reads the font file into `font`, which the file must fill completely.
  FileResult ReadFontFile(std::span<uint8_t> font) const { return ReadFont(font); }

  // The break watch: safe to call from a signal handler. Leaves a keystroke waiting, as
  // Ctrl-Break does, and flags the console writer.
  void RequestBreak();
  // The stop watch: safe to call from a signal handler. The program ends at the end of the
  // frame, after the sinks have seen it, with status 128 + signal.
  void RequestStop(int signal);

  // A break or stop request waits to be acted on: a frontend holding a frame lets go, a sink
  // blocked on its output gives up.
  bool BreakOrStopPending() const { return breakKeyWaiting_.load() || stopSignal_.load() != 0; }

  void AddFrameSink(FrameSink& sink) { sinks_.push_back(&sink); }
  const Picture& VideoMemory() const { return videoMemory_; }
  const Dac& DacEntries() const { return dac_; }
  uint64_t FramesPresented() const { return framesPresented_; }

 protected:
  using Clock = FramePacer::Clock;

  virtual void ShowGraphicsScreen() {}
  virtual void ShowTextScreen() {}
  // Once per presented frame, after the sinks. A frontend that is behind may leave a frame out,
  // but never the `last` one, the frame at the limit.
  virtual void ShowFrame(const Picture& /*videoMemory*/, const Dac& /*dac*/, bool /*last*/) {}
  // Once per frame after ShowFrame, except after the last frame when it is not held: the
  // frontend's events until `until` (at once when that is past: unpaced, it is now); without
  // `until`, the last frame held, until a key or a break or stop request. True while a key is
  // waiting.
  virtual bool WaitForEvents(std::optional<Clock::time_point> until) = 0;
  // Text for the text screen; line breaks are "\n".
  virtual void WriteConsole(std::string_view text);
  // The failure line, including its line break.
  virtual void WriteFailureLine(std::string_view line);
  // The font file into `font`, which the file must fill completely.
  virtual FileResult ReadFont(std::span<uint8_t> font) const = 0;
  int StopSignal() const { return stopSignal_.load(); }  // 0 while no stop is requested
  FontFile& Font() const { return *config_.Font; }

  // The show paced at `framesPerSecond`, its late frames as `policy` says; a frontend that
  // never asks runs it unpaced. The clock starts with the first frame asked of.
  void PaceFrames(uint32_t framesPerSecond, PacePolicy policy) {
    pacer_.emplace(framesPerSecond, policy);
  }
  bool Paced() const { return pacer_.has_value(); }
  // When the frame presented last is due to end; paced only.
  Clock::time_point FrameDue() { return pacer_->Due(framesPresented_, Clock::now()); }
  // Whether the frame presented last is to be left out, its time over by `seen`: now, or when
  // it will have reached the display where sending it takes time. Paced, dropping late frames.
  bool FrameLeftOut(Clock::time_point seen) {
    return pacer_ && pacer_->LeftOut(framesPresented_, seen);
  }
  // When the frame at the limit is due to be shown (the end of the one before it), where the
  // show is paced to a limit and the frame presented last is not that one: a frontend that
  // cannot leave that frame out keeps room for it.
  std::optional<Clock::time_point> LastFrameDue();
  // The show's time starts anew with the next frame asked of (going on after a stop).
  void RestartClock() {
    if (pacer_) pacer_->Restart();
  }

 private:
  PlatformConfig config_;
  RandomGenerator random_;
  std::unique_ptr<Picture> backBuffer_;
  Picture videoMemory_{};
  Dac dac_{};
  uint64_t framesPresented_ = 0;
  std::vector<FrameSink*> sinks_;
  std::optional<FramePacer> pacer_;
  std::atomic<bool> breakRequested_{false};
  std::atomic<bool> breakKeyWaiting_{false};
  std::atomic<int> stopSignal_{0};
};

// A platform on a machine with files: the font is the configured font file, which a stop
// request ends the wait for.
class HostPlatform : public Platform {
 public:
  using Platform::Platform;

 protected:
  FileResult ReadFont(std::span<uint8_t> font) const override;
};

}  // namespace kepl
