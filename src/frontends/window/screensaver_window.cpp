#include "frontends/window/screensaver_window.h"

#include <charconv>
#include <string>

#include "frontends/window/window_platform.h"

// Last: its macros (Status, None, Window) would clash with the names above.
#include <X11/Xlib.h>

namespace kepl {

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, base);
  if (text.empty() || error != std::errc() || stop != end || id == 0) return std::nullopt;
  return id;
}

namespace {

// Xlib's own handler would end the program at a window that is not there.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

bool WindowExists(Display* display, Window window) {
  const auto previous = XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes{};
  const bool exists = XGetWindowAttributes(display, window, &attributes) != 0;
  XSetErrorHandler(previous);
  return exists;
}

}  // namespace

uint32_t ScreensaverWindow(const char* named) {
  std::optional<uint32_t> id;
  if (named != nullptr) {
    id = ParseWindowId(named);
    if (!id) throw WindowError("XSCREENSAVER_WINDOW is not a window id: " + std::string(named));
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw WindowError("--root needs an X display");
  if (!id) id = uint32_t(DefaultRootWindow(display));
  const bool exists = WindowExists(display, *id);
  XCloseDisplay(display);
  if (!exists) throw WindowError("XSCREENSAVER_WINDOW names no window: " + std::string(named));
  return *id;
}

}  // namespace kepl
