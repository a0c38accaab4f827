// Which way the terminal draws the picture: asked for, or found out from the terminal itself.
#pragma once

#include <span>

#include "frontends/terminal/pixel_encoder.h"
#include "frontends/terminal/terminal_query.h"

namespace kepl {

// Inside tmux or screen, which pass no graphics through unless told to.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);

// False for an unset or dumb TERM and for a terminal whose description lacks cursor
// addressing; a terminal that has no description here is taken to have it.
bool AddressesCursor(const char* term);

// Whether the start-up round trip is worth making for `asked`.
bool NeedsAnswers(Graphics asked, bool insideMultiplexer);

// Never Auto: the first pixel mode the terminal answered it has and can use (kitty, then
// sixel), else blocks. A mode asked for is kept where it can be used, else blocks.
Graphics ChooseGraphics(Graphics asked, const TerminalAnswers& answers, bool insideMultiplexer);

// The pixel mode's row; none for blocks and auto.
const PixelMode* PixelModeOf(Graphics graphics);

// The pixel modes, in the order auto prefers them.
std::span<const PixelMode* const> PixelModes();

// Whether `graphics` may draw in cells, in the colours of a ColorDepth: half blocks do, and
// auto may choose them; a pixel mode's pixels have their exact colours.
bool DrawsCells(Graphics graphics);

}  // namespace kepl
