// The terminal platform: the picture in kitty graphics, sixels or half blocks at the show's
// pace, keys from the terminal, the closing lines on the normal screen.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cells/frame_encoder.h"
#include "platform/platform.h"
#include "frontends/terminal/graphics_choice.h"
#include "frontends/terminal/terminal_session.h"

namespace kepl {

struct TerminalOptions {
  ColorDepth Depth = ColorDepth::TrueColor;
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
  Graphics Asked = Graphics::Auto;
  std::optional<Charset> Letters;  // none: code page 437 for a CTerm, else UTF-8
};

// True when standard output is a terminal, the one this platform draws on.
bool OutputIsTerminal();

// Why the show cannot be drawn on this terminal (TERM=dumb, no cursor addressing), or none:
// "this terminal (TERM=dumb) cannot move its cursor".
std::optional<std::string> WhyTerminalUnfit();

class TerminalPlatform final : public HostPlatform {
 public:
  TerminalPlatform(PlatformConfig config, TerminalOptions options);
  ~TerminalPlatform() override;

  // Gives the terminal back once the show is over, waiting a while for one that is slow to take
  // what is still to go (the closing lines): true when all of it reached the terminal.
  bool TextWritten();

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  void ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) override;
  bool WaitForEvents(std::optional<Clock::time_point> until) override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;

 private:
  void Choose();
  Charset Letters() const;
  bool Relayout();
  void Lay();
  std::optional<CellGrid> Grid() const;
  void Draw(const Picture& videoMemory, const Dac& dac);
  bool KeyBy(std::optional<Clock::time_point> deadline);
  bool KeyIn();
  bool LateAnswersGivenUp();

  TerminalOptions options_;
  TerminalSession session_;
  TerminalAnswers answers_;
  AnswerStream late_;  // answers after the deadline, the last one perhaps cut off
  Graphics graphics_ = Graphics::Blocks;
  FrameEncoder blocks_;
  // The pixel mode's encoder while the window has room for the picture; else blocks.
  std::unique_ptr<PixelEncoder> pixels_;
  const PixelMode* pixelsMode_ = nullptr;  // the mode of pixels_
  bool clearPending_ = false;
  std::string bytes_;
  int keys_;  // where keystrokes come from, or -1
  bool keyTyped_ = false;
};

}  // namespace kepl
