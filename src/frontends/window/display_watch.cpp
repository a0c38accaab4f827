#include "frontends/window/display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace kepl {
namespace {

// Xlib's own handler writes its line before the exit handler runs; this one says nothing.
int QuietIOError(Display*) { return 0; }

void NoteLoss(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

void WatchDisplay(SDL_Window& window, bool& lost) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(info.info.x11.display, NoteLoss, &lost);
}

}  // namespace kepl
