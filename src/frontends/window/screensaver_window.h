// The window a screensaver draws on: the one it is given, else the root window; and the
// display that could not be opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kepl {

// The window `id` (named by `namedBy`, for the message), else the root window of the X display.
// Throws WindowError when there is no X display, or no such window.
uint32_t ScreensaverWindow(std::optional<uint32_t> id, const char* namedBy);

// The X display DISPLAY names, when it cannot be opened; else empty.
std::string UnopenedDisplay();

}  // namespace kepl
