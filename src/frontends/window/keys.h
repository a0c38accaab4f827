// What a key pressed in the window means to the show.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

namespace kepl {

enum class KeyRole : uint8_t {
  None,              // a modifier or lock key alone, or a key a PC keyboard does not have
  Keystroke,         // a key that puts a keystroke into the keyboard buffer: ends the show
  Break,             // Ctrl+C, Pause/Break
  ToggleFullscreen,  // Alt+Enter, F11
  Screenshot,        // F12
};

KeyRole ClassifyKey(const SDL_Keysym& key);

}  // namespace kepl
