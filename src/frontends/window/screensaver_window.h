// The window a screensaver draws on: the one its daemon names, else the root window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kepl {

// An X window id as XSCREENSAVER_WINDOW holds it: decimal, or hexadecimal after 0x.
std::optional<uint32_t> ParseWindowId(std::string_view text);

// The window named by `named` (XSCREENSAVER_WINDOW's value, or null when it is not set), else
// the root window of the X display. Throws WindowError when there is no X display, or no such
// window.
uint32_t ScreensaverWindow(const char* named);

}  // namespace kepl
