// The CRT program's one entry point more (kepl-crt.js, which the page loads for ?crt): the last
// frame run with the CRT look at the picture's place on the page.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "frontends/browser/crt_canvas.h"
#include "page/browser_run.h"

extern "C" {

// The look at `width` x `height`, handed to the page; 0 where that is too small for the look,
// and the canvas is to be painted instead.
EMSCRIPTEN_KEEPALIVE int kepl_paint_crt(kepl::BrowserRun* run, uint32_t width, uint32_t height) {
  static kepl::CrtCanvas canvas;
  return canvas.Paint(kepl::PlatformOf(*run), width, height) ? 1 : 0;
}

}  // extern "C"
