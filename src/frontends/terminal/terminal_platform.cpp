#include "frontends/terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "cells/control_sequences.h"

namespace kepl {
namespace {

// Long enough for a terminal across a network, short enough not to be noticed.
constexpr std::chrono::milliseconds AnswerDeadline{100};
// Margins black, as the screen around a picture would be.
constexpr std::string_view ClearToBlack = "\x1b[0;48;5;16m\x1b[2J";

CellLayout LayoutFor(std::pair<int, int> size) { return FitPicture(size.first, size.second); }

bool InsideMultiplexerHere() {
  return InsideMultiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
}

// How long the text after the show may wait for a terminal that takes none of it (one whose
// reader is busy, or stopped for a while): long enough for it to come back, bounded for one
// that never does.
constexpr std::chrono::milliseconds TextPatience{10000};

// Keys come from the terminal the show is drawn on: standard input when that is it, else the
// controlling terminal when it is that one (standard input a pipe or /dev/null); else none.
int KeysFd() {
  if (isatty(STDIN_FILENO) == 1) return STDIN_FILENO;
  // Standard output is the controlling terminal when the terminal's session is this one.
  if (tcgetsid(STDOUT_FILENO) != getsid(0)) return -1;
  return open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::optional<std::string> WhyTerminalUnfit() {
  const char* term = std::getenv("TERM");
  if (AddressesCursor(term)) return std::nullopt;
  return std::string("this terminal (TERM=") + (term ? term : "") + ") cannot move its cursor";
}

TerminalPlatform::TerminalPlatform(PlatformConfig config, TerminalOptions options)
    : HostPlatform(std::move(config)),
      options_(options),
      session_(STDOUT_FILENO, [this] { return BreakOrStopPending(); }),
      late_(AnswerDeadline),
      blocks_(options.Depth, LayoutFor(session_.Size()), {Letters()}),
      keys_(KeysFd()) {
  if (options.FramesPerSecond) PaceFrames(*options.FramesPerSecond, PacePolicy::DropLateFrames);
}

TerminalPlatform::~TerminalPlatform() {
  if (keys_ > STDIN_FILENO) close(keys_);
}

bool TerminalPlatform::TextWritten() { return session_.GiveBack(TextPatience); }

void TerminalPlatform::ShowGraphicsScreen() {
  session_.Take();
  const bool multiplexer = InsideMultiplexerHere();
  if (keys_ >= 0 && NeedsAnswers(options_.Asked, multiplexer)) {
    session_.Drain();  // the questions follow the screen's bytes, not overtake them
    answers_ = AskTerminal(keys_, STDOUT_FILENO, TerminalQuestionsFor(std::getenv("TERM")),
                           AnswerDeadline, late_);
    keyTyped_ = answers_.KeyTyped;
  }
  Choose();
  session_.TakeEvents();  // an earlier resize is in the layout that follows
  Lay();
}

// CTerm's answer tells code page 437 (its colours are 24-bit, as they are unasked).
void TerminalPlatform::Choose() {
  if (Letters() != blocks_.Writing().Letters) blocks_.SetWriting({Letters()});
  graphics_ = ChooseGraphics(options_.Asked, answers_, InsideMultiplexerHere());
  const PixelMode* mode = PixelModeOf(graphics_);
  if (mode && !mode->RemoveBytes.empty()) session_.SetLeaveBytes(mode->RemoveBytes);
}

Charset TerminalPlatform::Letters() const {
  return options_.Letters.value_or(answers_.CTerm ? Charset::Cp437 : Charset::Utf8);
}

// As a text mode set would: the normal screen, cleared, the cursor in the top-left cell.
void TerminalPlatform::ShowTextScreen() {
  session_.LeaveScreen();
  session_.Send("\x1b[H\x1b[2J");
}

// A frame is drawn unless its time is already over or the terminal has not yet taken the
// frame before; the show never waits for the terminal, except a while for the last frame.
void TerminalPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) {
  Relayout();
  if (last) {
    if (!session_.Drain()) Lay();  // what it shows is unknown
  } else if (!session_.CatchUp()) {
    return;
  }
  if (last || !FrameLeftOut(Clock::now())) Draw(videoMemory, dac);
}

bool TerminalPlatform::WaitForEvents(std::optional<Clock::time_point> until) {
  return keyTyped_ || KeyBy(until);
}

void TerminalPlatform::WriteConsole(std::string_view text) { session_.Send(TextFor(Letters(), text)); }

// The line must stay readable, so it goes to the normal screen after the terminal is back.
void TerminalPlatform::WriteFailureLine(std::string_view line) {
  session_.LeaveScreen();
  session_.Send(TextFor(Letters(), line));
  session_.GiveBack();
}

// A resize, or going on after a stop, draws the whole picture anew; the show's clock goes on
// from the moment it is seen again.
bool TerminalPlatform::Relayout() {
  const TerminalEvents events = session_.TakeEvents();
  if (events.Resumed) RestartClock();
  if (!events.Resized && !events.Resumed) return false;
  Lay();
  return true;
}

// The cells and their pixels: the window's pixel size as the terminal reports it now, else the
// cell size it answered at start, each no larger than it can be.
std::optional<CellGrid> TerminalPlatform::Grid() const {
  const auto [columns, rows] = session_.Size();
  std::optional<Extent> cell = answers_.CellPixels;
  if (const std::optional<Extent> window = session_.PixelsOfWindow()) {
    cell = Plausible({window->Width / columns, window->Height / rows}, LargestCellPixels);
  }
  if (!cell) return std::nullopt;
  return CellGrid{columns, rows, *cell};
}

// The pixel mode's encoder for the window as it is now, or blocks while there is no room.
void TerminalPlatform::Lay() {
  const PixelMode* dropped = std::exchange(pixelsMode_, nullptr);
  pixels_.reset();
  const PixelMode* mode = PixelModeOf(graphics_);
  const std::optional<CellGrid> grid = mode ? Grid() : std::nullopt;
  if (grid && grid->Cell.Width > 0 && grid->Cell.Height > 0) {
    const int rows = grid->Rows - mode->RowsKeptClear;
    const Extent screen{std::min(grid->Columns * grid->Cell.Width, LargestScreenPixels),
                        std::min(rows * grid->Cell.Height, LargestScreenPixels)};
    const Extent room = mode->Room(screen, answers_);
    if (const std::optional<PixelScale> scale = FitScale(room)) {
      pixels_ = mode->Make(*grid, PlacePicture(*grid, rows, *scale));
      pixelsMode_ = mode;
    }
  }
  if (dropped && dropped != pixelsMode_ && !dropped->RemoveBytes.empty()) {
    session_.Send(dropped->RemoveBytes);
  }
  clearPending_ = true;
  blocks_.SetLayout(LayoutFor(session_.Size()));
}

// Nothing while the terminal is the shell's.
void TerminalPlatform::Draw(const Picture& videoMemory, const Dac& dac) {
  if (session_.Away()) return;
  bytes_.clear();
  if (!pixels_) {
    blocks_.Encode(videoMemory, dac, bytes_);
  } else {
    bytes_ += BeginFrame;
    if (std::exchange(clearPending_, false)) bytes_ += ClearToBlack;
    pixels_->Encode(videoMemory, dac, bytes_);
    bytes_ += EndFrame;
  }
  session_.Send(bytes_);
}

// Whether a keystroke is waiting by the deadline, or without one, at all. A resize meanwhile
// takes effect at once; while holding the frame is redrawn to fit. A break or stop request
// ends a wait without a deadline with false, and the platform then acts on it.
// Bytes the terminal could not take yet go out as it takes them.
bool TerminalPlatform::KeyBy(std::optional<Clock::time_point> deadline) {
  std::array<pollfd, 3> waits{{{session_.EventFd(), POLLIN, 0},
                               {session_.OutputFd(), POLLOUT, 0},
                               {keys_, POLLIN, 0}}};
  for (;;) {
    if (LateAnswersGivenUp()) return true;
    // An answer cut off is waited for only so long, even while holding a frame.
    const std::optional<Clock::time_point> giveUp = late_.GiveUpAt();
    std::optional<Clock::time_point> wake = giveUp;
    if (deadline && (!wake || *deadline < *wake)) wake = deadline;
    const int timeout = PollTimeout(wake);
    waits[1].fd = session_.Behind() ? session_.OutputFd() : -1;
    const int ready = poll(waits.data(), keys_ >= 0 ? 3 : 2, timeout);
    if (ready > 0 && waits[2].revents && KeyIn()) return true;
    if (ready == 0 && deadline && Clock::now() >= *deadline) return false;
    if (ready == 0) continue;
    if (ready < 0 && errno != EINTR) return false;
    if (waits[1].revents) {
      session_.CatchUp();
    } else if (Relayout()) {
      if (!deadline) Draw(VideoMemory(), DacEntries());
    } else if (!deadline && BreakOrStopPending()) {
      return false;
    }
  }
}

// Input is a keystroke, except answers that came after the round trip's deadline: those are
// read, and once they are complete the mode is chosen again from them, taking effect as a
// resize would. Read input is not lost: keys typed during the show are dropped at its end.
bool TerminalPlatform::KeyIn() {
  if (answers_.Complete || !NeedsAnswers(options_.Asked, InsideMultiplexerHere())) return true;
  std::array<char, 256> input{};
  const ssize_t got = read(keys_, input.data(), input.size());
  if (got <= 0) return keyTyped_ = true;
  late_.Take({input.data(), size_t(got)}, Clock::now(), answers_);
  if (answers_.KeyTyped) return keyTyped_ = true;
  if (answers_.Complete) {
    Choose();
    session_.NoteResize();
  }
  return false;
}

// An answer cut off that did not finish in its time: its bytes were keys.
bool TerminalPlatform::LateAnswersGivenUp() {
  late_.Expire(Clock::now(), answers_);
  if (answers_.KeyTyped) keyTyped_ = true;
  return keyTyped_;
}

}  // namespace kepl
