// The program as a whole: options, the choice of platform, recording, the exit status.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/options.h"

namespace kepl {

enum class Frontend : uint8_t { Headless, Window, Terminal };

// The frontend asked for; else a window where there is a display, else this terminal when
// standard output is one; none when the one asked for or needed cannot show the picture.
// A screensaver (--root) is the window frontend drawing on a window not its own.
std::optional<Frontend> ChooseFrontend(const Options& options, bool displayAvailable,
                                       bool outputIsTerminal);

int RunProgram(int argc, const char* const* argv);

}  // namespace kepl
