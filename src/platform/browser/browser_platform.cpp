#include "platform/browser/browser_platform.h"

#include <emscripten/emscripten.h>

#include <cstring>
#include <utility>

// The page's side (page.js beside this file) lives on Module.page.
EM_JS(void, PageShowGraphics, (const uint8_t* rgba),
      { Module.page.showGraphics(HEAPU8.buffer, rgba); });
EM_JS(void, PagePaint, (), { Module.page.paint(); });
EM_JS(void, PageShowText, (), { Module.page.showText(); });
EM_JS(void, PageWrite, (const char* text, size_t length),
      { Module.page.write(UTF8ToString(text, length)); });
EM_JS(void, PageFailure, (const char* text, size_t length),
      { Module.page.failure(UTF8ToString(text, length)); });

namespace kepl {

BrowserPlatform::BrowserPlatform(PlatformConfig config, std::optional<uint64_t> frameLimit)
    : Platform(std::move(config)), frameLimit_(frameLimit) {
  for (size_t alpha = 3; alpha < rgba_.size(); alpha += 4) rgba_[alpha] = 0xFF;  // opaque black
}

void BrowserPlatform::PaintCanvas() {
  const Dac& dac = DacEntries();
  for (size_t entry = 0; entry < colours_.size(); ++entry) {
    colours_[entry] = {ExpandIntensity(dac[entry * 3]), ExpandIntensity(dac[entry * 3 + 1]),
                       ExpandIntensity(dac[entry * 3 + 2]), 0xFF};
  }
  const Picture& picture = VideoMemory();
  for (size_t pixel = 0; pixel < picture.size(); ++pixel) {
    std::memcpy(&rgba_[pixel * 4], colours_[picture[pixel]].data(), 4);
  }
  PagePaint();
}

// The canvas starts black: VideoMemory is all 0 and the DAC all black until the first upload.
void BrowserPlatform::ShowGraphicsScreen() { PageShowGraphics(rgba_.data()); }

void BrowserPlatform::ShowTextScreen() { PageShowText(); }

bool BrowserPlatform::PollKey() {
  return keyWaiting_ || (frameLimit_ && FramesPresented() >= *frameLimit_);
}

void BrowserPlatform::WriteConsole(std::string_view text) { PageWrite(text.data(), text.size()); }

void BrowserPlatform::WriteFailureLine(std::string_view line) {
  PageFailure(line.data(), line.size());
}

}  // namespace kepl
