#include "frontends/window/screensaver_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontends/window/window_platform.h"

// Last: its macros (Status, None, Window) would clash with the names above.
#include <X11/Xlib.h>

namespace kepl {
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

uint32_t ScreensaverWindow(std::optional<uint32_t> id, const char* namedBy) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw WindowError("a screensaver needs an X display");
  if (!id) id = uint32_t(DefaultRootWindow(display));
  const bool exists = WindowExists(display, *id);
  XCloseDisplay(display);
  if (!exists) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", unsigned(*id));
    throw WindowError(std::string(namedBy) + " names no window: " + hex);
  }
  return *id;
}

std::string UnopenedDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "";
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return name;
  XCloseDisplay(display);
  return "";
}

}  // namespace kepl
