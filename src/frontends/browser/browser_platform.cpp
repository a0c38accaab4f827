#include "frontends/browser/browser_platform.h"

#include <emscripten/emscripten.h>
#include <wasm_simd128.h>

// The page's side (src/page/page.js) lives on Module.page.
EM_JS(void, PageShowGraphics, (const uint32_t* rgba),
      { Module.page.showGraphics(HEAPU8.buffer, rgba); });
EM_JS(void, PageShowText, (), { Module.page.showText(); });
EM_JS(void, PageWrite, (const char* text, size_t length),
      { Module.page.write(UTF8ToString(text, length)); });
EM_JS(void, PageFailure, (const char* text, size_t length),
      { Module.page.failure(UTF8ToString(text, length)); });
// Up to `size` bytes of the font file into `into`: how many, or -1 when the page has none.
EM_JS(int, PageFont, (uint8_t* into, size_t size), {
  const font = Module.page.font;
  if (!font) return -1;
  const part = font.subarray(0, size);
  HEAPU8.set(part, into);
  return part.length;
});

namespace kepl {

void BrowserPlatform::ShowGraphicsScreen() { PageShowGraphics(canvas_.data()); }

void BrowserPlatform::ShowTextScreen() { PageShowText(); }

// WebAssembly is little-endian: the word A<<24 | B<<16 | G<<8 | R is R, G, B, A in memory.
void BrowserPlatform::Paint() {
  std::array<uint32_t, DacEntryCount> pixelOf{};
  const ColourTable colours = ColoursOf(DacEntries());
  for (size_t i = 0; i < pixelOf.size(); ++i) {
    const Rgb c = colours[i];
    pixelOf[i] = 0xFF000000u | uint32_t{c.B} << 16 | uint32_t{c.G} << 8 | c.R;
  }
  // Most of a frame is the background, index 0: a run of 16 such pixels is one test and four
  // 16-byte stores.
  const uint8_t* indices = VideoMemory().data();
  uint32_t* pixels = canvas_.data();
  const v128_t background = wasm_i32x4_splat(int32_t(pixelOf[0]));
  for (size_t at = 0; at < PictureSize; at += 16) {
    if (!wasm_v128_any_true(wasm_v128_load(indices + at))) {
      for (size_t quad = 0; quad < 16; quad += 4) wasm_v128_store(pixels + at + quad, background);
      continue;
    }
    for (size_t pixel = at; pixel < at + 16; ++pixel) pixels[pixel] = pixelOf[indices[pixel]];
  }
}

bool BrowserPlatform::WaitForEvents(std::optional<Clock::time_point>) { return keyWaiting_; }

void BrowserPlatform::WriteConsole(std::string_view text) { PageWrite(text.data(), text.size()); }

void BrowserPlatform::WriteFailureLine(std::string_view line) {
  PageFailure(line.data(), line.size());
}

FileResult BrowserPlatform::ReadFont(std::span<uint8_t> font) const {
  const int got = PageFont(font.data(), font.size());
  // As the host's reads tell them: no such file, and a file that ends too soon.
  if (got < 0) return {Failure::FileMissing, 0, FileStep::Open};
  if (size_t(got) < font.size()) return {Failure::ShortFile, 0, FileStep::Read, size_t(got)};
  return {.BytesRead = font.size()};
}

}  // namespace kepl
