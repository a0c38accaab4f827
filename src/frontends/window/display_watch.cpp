#include "frontends/window/display_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace kepl {
namespace {

// Xlib's own handler writes its line before the exit handler runs; this one says nothing.
int QuietIOError(Display*) { return 0; }

void NoteLoss(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

// Xlib's error handler is the process's: it reaches the one watched window through this.
bool* windowLost = nullptr;

// Xlib's own handler ends the program at the first error. Any error on a display that worked
// until now says that the window is no longer there to draw on (its owner destroyed it); it is
// noted, and the frontend ends the show.
int NoteWindowError(Display*, XErrorEvent*) {
  if (windowLost != nullptr) *windowLost = true;
  return 0;
}

}  // namespace

void WatchDisplay(SDL_Window& window, bool& lost, bool& windowGone) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(info.info.x11.display, NoteLoss, &lost);
  windowLost = &windowGone;
  XSetErrorHandler(NoteWindowError);
}

}  // namespace kepl
