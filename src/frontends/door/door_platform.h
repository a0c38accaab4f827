// The door platform: the show for a caller whom a board hands over, on the board's 80x25 screen
// in half blocks of code page 437, 16 colours unless the caller's terminal answers as CTerm; a
// key from the caller ends it and the closing lines follow on the caller's screen.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "cells/frame_encoder.h"
#include "frontends/door/door_line.h"
#include "frontends/door/drop_file.h"
#include "frontends/terminal/terminal_query.h"
#include "platform/platform.h"

namespace kepl {

struct DoorOptions {
  DoorCaller Caller;
  std::optional<ColorDepth> Depth;  // none: 24-bit for a CTerm, else 16 colours
  std::optional<Charset> Letters;   // none: code page 437, as boards have it
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
  std::optional<uint32_t> Baud;     // the line's speed, when the door keeps to one
};

// The line a caller whose terminal takes plain text only is sent before the door ends.
inline constexpr std::string_view PlainTextRefusal =
    "This door draws ANSI pictures, and your terminal is set to plain text.\r\n";

class DoorPlatform final : public HostPlatform {
 public:
  DoorPlatform(PlatformConfig config, DoorOptions options);
  ~DoorPlatform() override;

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  void ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) override;
  bool WaitForEvents(std::optional<Clock::time_point> until) override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;

 private:
  void Ask();
  void Choose();
  bool KeyBy(std::optional<Clock::time_point> deadline);
  bool KeyIn();
  void Resize(Extent size);
  void EndIfHungUp();

  DoorOptions options_;
  DoorLine line_;
  TerminalAnswers answers_;
  AnswerStream late_;
  FrameEncoder encoder_;
  std::string bytes_;
  std::string modesOff_;  // sent when the show's screen is left
  bool keyTyped_ = false;
};

}  // namespace kepl
