// The page's entry points, as the command line is the program's: the page starts the show, then
// asks for frames from its animation callback, so that control goes back to the browser between
// them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <utility>

#include "frontends/browser/browser_platform.h"
#include "show/show.h"

namespace kepl {
namespace {

constexpr int Running = -1;

// One run of the show, held by the page between calls.
struct BrowserRun {
  explicit BrowserRun(PlatformConfig config) : Platform(std::move(config)) {}
  BrowserPlatform Platform;
  Show TheShow{Platform};
};

}  // namespace
}  // namespace kepl

using kepl::BrowserRun;

extern "C" {

// A new run; frames 0 means no frame limit. The page always names the seed, so that its address
// can carry it.
EMSCRIPTEN_KEEPALIVE BrowserRun* kepl_create(uint32_t seed, double frames) {
  kepl::PlatformConfig config;
  config.Seed = seed;
  if (frames >= 1) config.FrameLimit = uint64_t(frames);
  return new BrowserRun(std::move(config));
}

EMSCRIPTEN_KEEPALIVE uint32_t kepl_frames_per_second() { return kepl::ShowFramesPerSecond; }

EMSCRIPTEN_KEEPALIVE void kepl_destroy(BrowserRun* run) { delete run; }

EMSCRIPTEN_KEEPALIVE void kepl_press_key(BrowserRun* run) { run->Platform.PressKey(); }

EMSCRIPTEN_KEEPALIVE void kepl_request_break(BrowserRun* run) { run->Platform.RequestBreak(); }

// The canvas's pixels take the last frame run, also after the show has closed.
EMSCRIPTEN_KEEPALIVE void kepl_paint(BrowserRun* run) { run->Platform.Paint(); }

// Start-up up to the first frame; Running, or the exit status of a failure report.
EMSCRIPTEN_KEEPALIVE int kepl_start(BrowserRun* run) {
  try {
    run->TheShow.StartUp();
    return kepl::Running;
  } catch (const kepl::ProgramExit& exit) {
    return exit.Status;
  }
}

// Up to `count` frames. When a key is waiting the show closes: the text screen, the closing
// lines, and the exit status is returned.
EMSCRIPTEN_KEEPALIVE int kepl_run_frames(BrowserRun* run, int count) {
  bool key = false;
  for (int frame = 0; frame < count && !key; ++frame) key = run->TheShow.RunFrame();
  if (!key) return kepl::Running;
  try {
    run->TheShow.Close();
  } catch (const kepl::ProgramExit& exit) {
    return exit.Status;
  }
}

}  // extern "C"
