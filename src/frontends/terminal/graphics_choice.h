// Which way the terminal draws the picture: asked for, or found out from the terminal itself.
#pragma once

#include <cstdint>

#include "frontends/terminal/terminal_query.h"

namespace kepl {

enum class Graphics : uint8_t { Auto, Kitty, Sixel, Blocks };

// Sixel registers the frame's indices need: any of the 256 may be in a picture.
inline constexpr int SixelRegistersNeeded = 256;

// Inside tmux or screen, which pass no graphics through unless told to.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);

// False for an unset or dumb TERM and for a terminal whose description lacks cursor
// addressing; a terminal that has no description here is taken to have it.
bool AddressesCursor(const char* term);

// Whether the start-up round trip is worth making for `asked`.
bool NeedsAnswers(Graphics asked, bool insideMultiplexer);

// Never Auto: kitty where it answered its query, else sixel where attribute 4 is set and it has
// the registers, else blocks. A mode asked for is kept, except sixel without the registers.
Graphics ChooseGraphics(Graphics asked, const TerminalAnswers& answers, bool insideMultiplexer);

}  // namespace kepl
