// The display's connection watched for its loss (the X server gone), which Xlib would otherwise
// answer by ending the process from inside whichever call met it.
#pragma once

struct SDL_Window;

namespace kepl {

// From now on, losing the connection that `window` is shown on sets `lost` and lets the call
// that met the loss return (every later call on the connection does nothing), silently; an X
// error (the window destroyed by the client that owns it) sets `windowGone` and is otherwise
// ignored. Nothing is watched where the window is not on an X display.
void WatchDisplay(SDL_Window& window, bool& lost, bool& windowGone);

}  // namespace kepl
