// The page's entry points, as the command line is the program's: the page starts the show, then
// asks for frames from its animation callback, so that control goes back to the browser between
// them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "frontends/browser/browser_platform.h"
#include "page/browser_run.h"
#include "platform/exit_status.h"
#include "show/own_inputs.h"
#include "show/show.h"

// What the address gives for ?name=, as UTF-8: its length, or -1 when it gives nothing; up to
// `size` bytes of it into `into`.
EM_JS(int, PageOwnInput, (const char* name, char* into, int size), {
  const value = Module.page.own[UTF8ToString(name)];
  if (!value) return -1;
  HEAPU8.set(value.subarray(0, size), into);
  return value.length;
});

namespace kepl {
namespace {

constexpr int Running = -1;

std::optional<std::string> AddressValue(const char* name) {
  const int length = PageOwnInput(name, nullptr, 0);
  if (length < 0) return std::nullopt;
  std::string text(size_t(length), '\0');
  PageOwnInput(name, text.data(), length);
  return text;
}

// One's own message, word and closing lines from the address, or the refusal of the first that
// cannot be taken.
std::string TakeFromAddress(OwnInputs& own) {
  if (const auto message = AddressValue("message")) {
    if (std::string refusal = own.TakeMessage(*message); !refusal.empty()) {
      return "?message: " + refusal;
    }
  }
  if (const auto word = AddressValue("logo")) {
    BuiltShape built = BuildWord(*word);
    if (!built.Refusal.empty()) return "?logo: " + built.Refusal;
    own.TakeLogo(std::move(built.Shape));
  }
  if (const auto closing = AddressValue("closing")) {
    if (std::string refusal = own.TakeClosing(*closing); !refusal.empty()) {
      return "?closing: " + refusal;
    }
  }
  return "";
}

}  // namespace

// One run of the show, held by the page between calls.
struct BrowserRun {
  explicit BrowserRun(PlatformConfig config) : Platform(std::move(config)) {}
  BrowserPlatform Platform;
  OwnInputs Own;
  std::string Refusal = TakeFromAddress(Own);
  Show TheShow{Platform, Own.Inputs()};
};

const Platform& PlatformOf(const BrowserRun& run) { return run.Platform; }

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

// Start-up up to the first frame; Running, or the exit status of a failure report. What the
// address gives that the show cannot take goes on the text screen, as text, with status 64.
EMSCRIPTEN_KEEPALIVE int kepl_start(BrowserRun* run) {
  if (!run->Refusal.empty()) {
    run->Platform.SetTextMode();
    run->Platform.WriteConsoleLine("kepl: " + run->Refusal);
    return kepl::UsageStatus;
  }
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
