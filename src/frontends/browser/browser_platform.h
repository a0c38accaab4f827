// The browser platform: the page's canvas and text screen, its keys, taps and Ctrl+C, and the
// font file the page fetched.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace kepl {

class BrowserPlatform final : public Platform {
 public:
  using Platform::Platform;

  // A keystroke (or a tap) is waiting from now on; it is never read.
  void PressKey() { keyWaiting_ = true; }
  // VideoMemory through the DAC into the canvas's pixels: once per animation frame, for the
  // last of the frames run in it, so that the frames the display never shows cost nothing.
  void Paint();

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  bool WaitForEvents(std::optional<Clock::time_point> until) override;
  void WriteConsole(std::string_view text) override;
  void WriteFailureLine(std::string_view line) override;
  FileResult ReadFont(std::span<uint8_t> font) const override;

 private:
  bool keyWaiting_ = false;
  // R, G, B, A bytes per pixel: one little-endian word each. Starts opaque black, as are
  // VideoMemory and the DAC until the first upload.
  std::array<uint32_t, PictureSize> canvas_ = [] {
    std::array<uint32_t, PictureSize> black{};
    black.fill(0xFF000000u);
    return black;
  }();
};

}  // namespace kepl
