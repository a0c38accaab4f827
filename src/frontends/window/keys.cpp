#include "frontends/window/keys.h"

namespace kepl {
namespace {

// The keys of a 102-key PC keyboard that the keyboard BIOS turns into keystrokes: all but the
// modifiers, the lock keys, Print Screen and Pause.
bool PutsKeystroke(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_SLASH) ||
         (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) ||
         (code >= SDL_SCANCODE_INSERT && code <= SDL_SCANCODE_KP_PERIOD &&
          code != SDL_SCANCODE_NUMLOCKCLEAR) ||
         code == SDL_SCANCODE_NONUSBACKSLASH;
}

}  // namespace

KeyRole ClassifyKey(const SDL_Keysym& key) {
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  if (key.scancode == SDL_SCANCODE_F11 || (enter && (key.mod & KMOD_ALT))) {
    return KeyRole::ToggleFullscreen;
  }
  if (key.scancode == SDL_SCANCODE_F12) return KeyRole::Screenshot;
  // Ctrl+C by the letter the layout puts on the key, as a terminal takes it.
  if (key.scancode == SDL_SCANCODE_PAUSE || (key.sym == SDLK_c && (key.mod & KMOD_CTRL))) {
    return KeyRole::Break;
  }
  return PutsKeystroke(key.scancode) ? KeyRole::Keystroke : KeyRole::None;
}

}  // namespace kepl
