#include "frontends/terminal/graphics_choice.h"

#include <curses.h>
#include <term.h>

#include <string_view>

namespace kepl {

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  const std::string_view name = term ? term : "";
  return (tmux && *tmux) || (sty && *sty) || name.starts_with("screen") ||
         name.starts_with("tmux");
}

bool AddressesCursor(const char* term) {
  if (!term || !*term || std::string_view(term) == "dumb") return false;
  int error = 0;
  if (setupterm(term, -1, &error) != OK) return true;
  const char* cup = tigetstr("cup");
  const bool addresses = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return addresses;
}

bool NeedsAnswers(Graphics asked, bool insideMultiplexer) {
  return asked == Graphics::Kitty || asked == Graphics::Sixel ||
         (asked == Graphics::Auto && !insideMultiplexer);
}

Graphics ChooseGraphics(Graphics asked, const TerminalAnswers& answers, bool insideMultiplexer) {
  const bool registers = answers.ColorRegisters.value_or(SixelRegistersNeeded) >= SixelRegistersNeeded;
  switch (asked) {
    case Graphics::Kitty:
    case Graphics::Blocks:
      return asked;
    case Graphics::Sixel:
      return registers ? Graphics::Sixel : Graphics::Blocks;
    case Graphics::Auto:
      break;
  }
  if (insideMultiplexer) return Graphics::Blocks;
  if (answers.Kitty) return Graphics::Kitty;
  if (answers.Sixel && registers) return Graphics::Sixel;
  return Graphics::Blocks;
}

}  // namespace kepl
