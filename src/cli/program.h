// The program as a whole: options, the choice of platform, recording, the exit status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/options.h"
#include "frontends/terminal/terminal_platform.h"
#include "frontends/window/window_frontend.h"

namespace kepl {

enum class Frontend : uint8_t { Headless, Window, Terminal };

// The frontend asked for; else a window where there is a display, else this terminal when
// standard output is one; none when the one asked for or needed cannot show the picture.
// A screensaver (--root) is the window frontend drawing on a window not its own.
std::optional<Frontend> ChooseFrontend(const Options& options, bool displayAvailable,
                                       bool outputIsTerminal);

// The line that refuses an option the frontend cannot apply, rather than ignore it; else empty.
std::string RefusalForFrontend(const Options& options, Frontend frontend);

// How the chosen frontend is to run; the window's title names the seed, which must be set. A
// screensaver's window is the window module's to find (RunProgram asks it).
TerminalOptions TerminalOptionsFor(const Options& options);
WindowSettings WindowSettingsFor(const Options& options);

int RunProgram(int argc, const char* const* argv);

}  // namespace kepl
