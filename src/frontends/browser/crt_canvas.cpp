/*
 * Draws video memory through the CRT look into a pixel buffer and passes its address to the page's
 * script, reusing both while the size stays the same.
 */
#include "frontends/browser/crt_canvas.h"

#include <emscripten/emscripten.h>

// The page's side (src/page/page.js) lives on Module.page.
EM_JS(void, PageShowCrt, (const uint32_t* rgba, uint32_t width, uint32_t height),
      { Module.page.showCrt(HEAPU8.buffer, rgba, width, height); });

namespace kepl {

bool CrtCanvas::Paint(const Platform& platform, uint32_t width, uint32_t height) {
  if (!CrtDrawnAt(height) || width == 0) return false;
  if (!look_ || look_->Width() != width || look_->Height() != height) {
    look_.emplace(width, height, RgbaInMemory);
    // Resized together with the look, because Draw fills rows `width` pixels apart.
    pixels_.assign(size_t{width} * height, 0);
  }
  // Taken on every paint, since the DAC can change while the size does not.
  look_->TakeColours(ColoursOf(platform.DacEntries()));
  look_->Draw(platform.VideoMemory(), pixels_.data(), width);
  PageShowCrt(pixels_.data(), width, height);
  return true;
}

}  // namespace kepl
