#include "frontends/door/door_platform.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "cells/ansi_art.h"

namespace kepl {
namespace {

// As a terminal is asked: long enough for a caller across a network, short enough not to be
// noticed. Only the device attributes, which every terminal answers: a board's terminal may
// print the other questions as text.
constexpr std::chrono::milliseconds AnswerDeadline{100};
constexpr std::string_view Question = "\x1b[c";
constexpr std::string_view HideCursor = "\x1b[?25l";
constexpr std::string_view ShowCursor = "\x1b[?25h";
constexpr std::string_view IceOn = "\x1b[?33h";
constexpr std::string_view IceOff = "\x1b[?33l";

}  // namespace

DoorPlatform::DoorPlatform(PlatformConfig config, DoorOptions options)
    : HostPlatform(std::move(config)),
      options_(options),
      line_(options.Caller.InFd(), options.Caller.OutFd(), options.Baud),
      late_(AnswerDeadline),
      encoder_(options.Depth.value_or(ColorDepth::Ansi16),
               {ArtLayout.Columns, options.Caller.Rows, 0, 0},
               {options.Letters.value_or(Charset::Cp437), false, true}) {
  if (options.FramesPerSecond) PaceFrames(*options.FramesPerSecond, PacePolicy::DropLateFrames);
}

DoorPlatform::~DoorPlatform() { line_.Drain(); }

void DoorPlatform::ShowGraphicsScreen() {
  Ask();
  Choose();
  line_.Send(HideCursor);
  if (encoder_.Writing().BrightBackgrounds) line_.Send(IceOn);
}

// One round trip, the answers read through telnet's commands.
void DoorPlatform::Ask() {
  line_.Send(Question);
  const Clock::time_point end = Clock::now() + AnswerDeadline;
  while (!answers_.Complete && !keyTyped_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd wait{line_.InFd(), POLLIN, 0};
    const int ready = poll(&wait, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    KeyIn();
    EndIfHungUp();
  }
}

// CTerm takes 24-bit colour; any other caller, or none that answers, gets the 16 colours, iCE
// colours only where asked for them on a CTerm.
void DoorPlatform::Choose() {
  const ColorDepth depth =
      options_.Depth.value_or(answers_.CTerm ? ColorDepth::TrueColor : ColorDepth::Ansi16);
  const CellWriting writing{options_.Letters.value_or(Charset::Cp437),
                            depth == ColorDepth::Ansi16 && answers_.CTerm, true};
  encoder_ = FrameEncoder(depth, encoder_.Layout(), writing);
  modesOff_ = writing.BrightBackgrounds ? std::string(IceOff) : std::string();
  modesOff_ += ShowCursor;
}

// As a text mode set would: the colours and modes reset, the screen cleared, the cursor home.
void DoorPlatform::ShowTextScreen() {
  line_.Send("\x1b[0m");
  line_.Send(modesOff_);
  line_.Send("\x1b[2J\x1b[H");
  EndIfHungUp();
}

// A frame is drawn when the line is free for it in its time: frames are left out to keep the
// show's time, on a slow line as on a slow caller. On a line of a set speed a frame must also
// have gone when the last one comes, which is never left out and would wait behind it.
void DoorPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) {
  line_.CatchUp();
  EndIfHungUp();
  const std::optional<Clock::time_point> free = line_.FreeAt(Clock::now());
  if (!last && (!free || FrameLeftOut(*free))) return;
  const std::optional<Clock::time_point> lastDue = last ? std::nullopt : LastFrameDue();
  std::optional<FrameEncoder> before;
  if (lastDue && line_.Slowed()) before = encoder_;
  bytes_.clear();
  encoder_.Encode(videoMemory, dac, bytes_);
  if (before && line_.FreeAt(Clock::now(), bytes_.size()) > lastDue) {
    encoder_ = std::move(*before);
    return;
  }
  line_.Send(bytes_);
  EndIfHungUp();
}

bool DoorPlatform::WaitForEvents(std::optional<Clock::time_point> until) {
  return keyTyped_ || KeyBy(until);
}

void DoorPlatform::WriteConsole(std::string_view text) {
  line_.Send(TextFor(encoder_.Writing().Letters, text));
  EndIfHungUp();
}

void DoorPlatform::WriteFailureLine(std::string_view line) {
  line_.Send(TextFor(encoder_.Writing().Letters, line));
  line_.Drain();
}

// Whether a key came by the deadline, or without one, at all. The output goes on meanwhile,
// as the caller takes it and the line's speed lets it.
bool DoorPlatform::KeyBy(std::optional<Clock::time_point> deadline) {
  for (;;) {
    const std::optional<Clock::time_point> send = line_.NextSendAt();
    const std::optional<Clock::time_point> giveUp = late_.GiveUpAt();
    std::optional<Clock::time_point> wake = deadline;
    for (const auto& other : {send, giveUp}) {
      if (other && (!wake || *other < *wake)) wake = other;
    }
    const int timeout = PollTimeout(wake);
    std::array<pollfd, 2> waits{{{line_.InFd(), POLLIN, 0},
                                 {line_.Behind() && !send ? line_.OutFd() : -1, POLLOUT, 0}}};
    const int ready = poll(waits.data(), waits.size(), timeout);
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && waits[0].revents && KeyIn()) return true;
    EndIfHungUp();
    line_.CatchUp();
    EndIfHungUp();
    late_.Expire(Clock::now(), answers_);
    if (answers_.KeyTyped) return keyTyped_ = true;
    if (deadline && Clock::now() >= *deadline) return false;
    if (!deadline && BreakOrStopPending()) return false;
  }
}

// The caller's bytes are a key, except answers to the question, in time or late.
bool DoorPlatform::KeyIn() {
  std::string data;
  line_.Read(data);
  if (const std::optional<Extent> size = line_.Resized()) Resize(*size);
  if (data.empty()) return false;
  if (answers_.Complete) return keyTyped_ = true;
  late_.Take(data, Clock::now(), answers_);
  if (answers_.KeyTyped) keyTyped_ = true;
  return keyTyped_;
}

// The window size the caller's terminal tells: the picture as wide as its screen, up to the
// board's 80 columns, and as tall, within a page's rows. A size it does not know (0) changes
// nothing, nor does the screen's own.
void DoorPlatform::Resize(Extent size) {
  if (size.Width <= 0 || size.Height <= 0) return;
  const CellLayout screen{std::min(size.Width, int32_t{ArtLayout.Columns}),
                          std::clamp(size.Height, ShortestPage, LongestPage), 0, 0};
  if (screen != encoder_.Layout()) encoder_.SetLayout(screen);
}

// A caller who hung up ends the run at once, by its status; nothing more is sent.
void DoorPlatform::EndIfHungUp() {
  if (!line_.HungUp()) return;
  std::fputs("kepl: the caller hung up\n", stderr);
  ExitProgram(OutputErrorStatus);
}

}  // namespace kepl
