#include "platform/terminal/terminal_platform.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace kepl {
namespace {

CellLayout LayoutFor(std::pair<int, int> size) { return FitPicture(size.first, size.second); }

}  // namespace

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

TerminalPlatform::TerminalPlatform(PlatformConfig config, TerminalOptions options)
    : Platform(std::move(config)),
      options_(options),
      session_(STDOUT_FILENO),
      encoder_(options.Depth, LayoutFor(session_.Size())),
      keysFromInput_(isatty(STDIN_FILENO) == 1) {}

void TerminalPlatform::ShowGraphicsScreen() {
  session_.Take();
  session_.TakeEvents();  // an earlier resize is in the layout that follows
  encoder_.SetLayout(LayoutFor(session_.Size()));
}

// As a text mode set would: the normal screen, cleared, the cursor in the top-left cell.
void TerminalPlatform::ShowTextScreen() {
  session_.LeaveScreen();
  session_.Send("\x1b[H\x1b[2J");
}

// Frame n is drawn unless its time is already over or the terminal has not yet taken the
// frame before; the show never waits for the terminal, except a while for the last frame.
void TerminalPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) {
  Relayout();
  if (last) {
    if (!session_.Drain()) encoder_.SetLayout(encoder_.Layout());  // what it shows is unknown
  } else if (!session_.CatchUp()) {
    return;
  }
  if (last || !options_.FramesPerSecond || Clock::now() <= Due(FramesPresented())) {
    Draw(videoMemory, dac);
  }
}

bool TerminalPlatform::PollKey(KeyWait wait) {
  if (wait == KeyWait::ForKey) return KeyBy(std::nullopt);
  return KeyBy(options_.FramesPerSecond ? Due(FramesPresented()) : Clock::now());
}

void TerminalPlatform::WriteConsole(std::string_view text) { session_.Send(text); }

// The line must stay readable, so it goes to the normal screen after the terminal is back.
void TerminalPlatform::WriteFailureLine(std::string_view line) {
  session_.LeaveScreen();
  session_.Send(line);
  session_.GiveBack();
}

// A resize, or going on after a stop, draws the whole picture anew; the show's clock goes on
// from the moment it is seen again.
bool TerminalPlatform::Relayout() {
  const TerminalEvents events = session_.TakeEvents();
  if (events.Resumed) showStart_.reset();
  if (!events.Resized && !events.Resumed) return false;
  encoder_.SetLayout(LayoutFor(session_.Size()));
  return true;
}

void TerminalPlatform::Draw(const Picture& videoMemory, const Dac& dac) {
  bytes_.clear();
  encoder_.Encode(videoMemory, dac, bytes_);
  session_.Send(bytes_);
}

// Whether a keystroke is waiting by the deadline, or without one, at all. A resize meanwhile
// takes effect at once; while holding the frame is redrawn to fit. A break or stop request
// ends a wait without a deadline with false, and the platform then acts on it.
// Bytes the terminal could not take yet go out as it takes them.
bool TerminalPlatform::KeyBy(std::optional<Clock::time_point> deadline) {
  std::array<pollfd, 3> waits{{{session_.EventFd(), POLLIN, 0},
                               {session_.OutputFd(), POLLOUT, 0},
                               {STDIN_FILENO, POLLIN, 0}}};
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      timeout = left.count() > 0 ? int(left.count()) : 0;
    }
    waits[1].fd = session_.Behind() ? session_.OutputFd() : -1;
    const int ready = poll(waits.data(), keysFromInput_ ? 3 : 2, timeout);
    if (ready > 0 && waits[2].revents) return true;
    if (ready == 0 || (ready < 0 && errno != EINTR)) return false;
    if (waits[1].revents) {
      session_.CatchUp();
    } else if (Relayout()) {
      if (!deadline) Draw(VideoMemory(), DacEntries());
    } else if (!deadline && BreakOrStopPending()) {
      return false;
    }
  }
}

// Show time: frame n ends n frame periods after the show's start, whatever the terminal
// manages to display.
TerminalPlatform::Clock::time_point TerminalPlatform::Due(uint64_t frame) {
  const auto since = [rate = *options_.FramesPerSecond](uint64_t frames) {
    return Clock::duration(std::chrono::seconds(1)) * int64_t(frames) / rate;
  };
  if (!showStart_) showStart_ = Clock::now() - since(frame - 1);
  return *showStart_ + since(frame);
}

}  // namespace kepl
