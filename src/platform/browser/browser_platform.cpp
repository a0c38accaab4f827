/*
 * Hands the show's picture and text to the page through small JavaScript calls. ShowFrame fills
 * canvas_ with finished pixels, and ShowGraphicsScreen gives the page the address of that same
 * memory.
 */
#include "platform/browser/browser_platform.h"

#include <emscripten/emscripten.h>

// The page's side (src/page/page.js) lives on Module.page.
EM_JS(void, PageShowGraphics, (const uint32_t* rgba),
      { Module.page.showGraphics(HEAPU8.buffer, rgba); });
EM_JS(void, PageShowText, (), { Module.page.showText(); });
// The length goes along because a string_view need not end in a zero byte.
EM_JS(void, PageWrite, (const char* text, size_t length),
      { Module.page.write(UTF8ToString(text, length)); });
EM_JS(void, PageFailure, (const char* text, size_t length),
      { Module.page.failure(UTF8ToString(text, length)); });

namespace kepl {

void BrowserPlatform::ShowGraphicsScreen() { PageShowGraphics(canvas_.data()); }

void BrowserPlatform::ShowTextScreen() { PageShowText(); }

// WebAssembly is little-endian: the word A<<24 | B<<16 | G<<8 | R is R, G, B, A in memory.
void BrowserPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool) {
  // Each colour is packed once per frame, which leaves a single table lookup for each pixel.
  std::array<uint32_t, DacEntryCount> pixelOf{};
  const ColourTable colours = ColoursOf(dac);
  for (size_t i = 0; i < pixelOf.size(); ++i) {
    const Rgb c = colours[i];
    // The top byte makes the pixel opaque: full red becomes 0xFF0000FF.
    pixelOf[i] = 0xFF000000u | uint32_t{c.B} << 16 | uint32_t{c.G} << 8 | c.R;
  }
  for (size_t pixel = 0; pixel < videoMemory.size(); ++pixel) {
    canvas_[pixel] = pixelOf[videoMemory[pixel]];
  }
}

// Answers at once whatever wait is asked for, and leaves the key waiting.
bool BrowserPlatform::PollKey(KeyWait) { return keyWaiting_; }

void BrowserPlatform::WriteConsole(std::string_view text) { PageWrite(text.data(), text.size()); }

void BrowserPlatform::WriteFailureLine(std::string_view line) {
  PageFailure(line.data(), line.size());
}

}  // namespace kepl
