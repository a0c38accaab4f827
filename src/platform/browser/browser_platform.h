// The browser platform: the page's canvas and text screen, and its keys, taps and Ctrl+C.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace kepl {

class BrowserPlatform final : public Platform {
 public:
  // With a frame limit a key is waiting from the end of that frame on, as on the command line.
  BrowserPlatform(PlatformConfig config, std::optional<uint64_t> frameLimit);

  // A keystroke (or a tap) is waiting from now on; it is never read.
  void PressKey() { keyWaiting_ = true; }
  // Puts VideoMemory on the canvas in the colours of the DAC.
  void PaintCanvas();

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  bool PollKey() override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;

 private:
  std::optional<uint64_t> frameLimit_;
  bool keyWaiting_ = false;
  // The canvas's pixels, R, G, B, A; the page wraps this memory in its ImageData once.
  std::array<uint8_t, PictureSize * 4> rgba_{};
  std::array<std::array<uint8_t, 4>, DacEntryCount> colours_{};  // the DAC as RGBA, per paint
};

}  // namespace kepl
