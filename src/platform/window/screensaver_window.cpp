/*
 * Picks the X window id to draw on: the one named by the caller, or the default screen's root when
 * the name is null. A name that does not parse throws instead of falling back to the root.
 */
#include "platform/window/screensaver_window.h"

#include <charconv>
#include <string>

#include "platform/window/window_platform.h"

// Last: its macros (Status, None, Window) would clash with the names above.
#include <X11/Xlib.h>

namespace kepl {

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // from_chars takes no 0x prefix itself, so 0x1A is cut to 1A and read as 26.
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id, base);
  // Trailing characters, as in 12x, and values beyond 32 bits are refused too.
  if (text.empty() || error != std::errc() || stop != end || id == 0) return std::nullopt;
  return id;
}

uint32_t ScreensaverWindow(const char* named) {
  if (named != nullptr) {
    const std::optional<uint32_t> id = ParseWindowId(named);
    if (!id) throw WindowError("XSCREENSAVER_WINDOW is not a window id: " + std::string(named));
    return *id;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw WindowError("--root needs an X display");
  const Window root = DefaultRootWindow(display);
  XCloseDisplay(display);
  return uint32_t(root);
}

}  // namespace kepl
