/*
 * Picks how the picture is drawn: in half blocks or by one of the pixel modes in Modes, whose
 * order settles what auto takes. NeedsAnswers tells whether the terminal has to be queried, and
 * ChooseGraphics weighs the answers. Blocks is the way out whenever no pixel mode fits.
 */
#include "frontends/terminal/graphics_choice.h"

#include <array>
#include <string_view>

#include "frontends/terminal/kitty_encoder.h"
#include "frontends/terminal/sixel_encoder.h"
#include "frontends/terminal/terminal_libraries.h"

namespace kepl {
namespace {

// In the order auto prefers them.
constexpr std::array<const PixelMode*, 2> Modes{&KittyGraphics, &SixelGraphics};

}  // namespace

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  const std::string_view name = term ? term : "";
  return (tmux && *tmux) || (sty && *sty) || name.starts_with("screen") ||
         name.starts_with("tmux");
}

bool AddressesCursor(const char* term) {
  if (!term || !*term || std::string_view(term) == "dumb") return false;
  return TheTerminalLibraries().DescribedAddressingCursor(term);
}

bool NeedsAnswers(Graphics asked, bool insideMultiplexer) {
  // A pixel mode asked for by name needs the answers even inside a multiplexer; only auto does
  // without them there.
  return asked == Graphics::Auto ? !insideMultiplexer : PixelModeOf(asked) != nullptr;
}

Graphics ChooseGraphics(Graphics asked, const TerminalAnswers& answers, bool insideMultiplexer) {
  if (asked != Graphics::Auto) {
    const PixelMode* mode = PixelModeOf(asked);
    // Blocks has no row in Modes, so it comes back as asked.
    return !mode || mode->Usable(answers) ? asked : Graphics::Blocks;
  }
  if (insideMultiplexer) return Graphics::Blocks;
  for (const PixelMode* mode : Modes) {
    if (mode->Answered(answers) && mode->Usable(answers)) return mode->Id;
  }
  return Graphics::Blocks;
}

const PixelMode* PixelModeOf(Graphics graphics) {
  for (const PixelMode* mode : Modes) {
    if (mode->Id == graphics) return mode;
  }
  return nullptr;
}

std::span<const PixelMode* const> PixelModes() { return Modes; }

bool DrawsCells(Graphics graphics) { return PixelModeOf(graphics) == nullptr; }

}  // namespace kepl
