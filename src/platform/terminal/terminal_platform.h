// The terminal platform: the picture in upper half blocks at the show's pace, keys from
// standard input, the closing lines on the normal screen.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/terminal/frame_encoder.h"
#include "platform/terminal/terminal_session.h"

namespace kepl {

struct TerminalOptions {
  ColorDepth Depth = ColorDepth::TrueColor;
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
};

// True when standard output is a terminal, the one this platform draws on.
bool OutputIsTerminal();

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(PlatformConfig config, TerminalOptions options);

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  void ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) override;
  bool PollKey(KeyWait wait) override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;

 private:
  using Clock = std::chrono::steady_clock;

  bool Relayout();
  void Draw(const Picture& videoMemory, const Dac& dac);
  bool KeyBy(std::optional<Clock::time_point> deadline);
  Clock::time_point Due(uint64_t frame);

  TerminalOptions options_;
  TerminalSession session_;
  FrameEncoder encoder_;
  std::string bytes_;
  std::optional<Clock::time_point> showStart_;
  bool keysFromInput_;
};

}  // namespace kepl
