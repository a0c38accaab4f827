// What the rest of kepl asks of the desktop window: the interface of the window module
// (kepl-window.so, see cli/module.h), the one part of kepl that links SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "frontends/window/layout.h"
#include "frontends/window/present_stats.h"

namespace kepl {

// The class of kepl's own window, as the desktop entry names it (StartupWMClass).
inline constexpr const char* WindowClass = "kepl";

struct WindowSettings {
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
  Aspect PictureAspect = Aspect::FourByThree;
  bool IntegerScale = false;
  bool Fullscreen = false;
  // The picture as the monitor drew it (platform/crt_look.h), at the size it has in the window.
  bool Crt = false;
  // Paced presents wait for the display's refresh; where it refreshes more slowly than the
  // show runs, each refresh gets the frame due then and the others are left out.
  bool Vsync = true;
  PresentStats* Presents = nullptr;  // told of every frame shown or left out
  std::string Title = "kepl";
  std::string IconPath;  // a BMP of the window's icon; none when empty
  // An X window to draw on instead of one of its own (a screensaver's). Its keys stay its
  // owner's: SDL does not ask for the key events of a window it did not make.
  std::optional<uint32_t> DrawOn;
};

// Given what the window shows when F12 is pressed, and the number of its frame.
using ScreenshotHook = std::function<void(const Picture&, const Dac&, uint64_t frame)>;

// The displays SDL may reach: any, or only an X server (a screensaver draws on an X window).
enum class WindowDisplays : uint8_t { Any, X11Only };

// A window could not be opened or drawn into; the message says why.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SDL's video, started for as long as the object lives: looking for a display and opening the
// window use the one connection (a bare X server resets when its last client leaves).
class WindowFrontend {
 public:
  virtual ~WindowFrontend() = default;

  // True when SDL reached a real display: its offscreen and dummy drivers do not count.
  virtual bool ReachesDisplay() const = 0;
  // The window a screensaver draws on: `id`, named by `namedBy` (--window-id or
  // XSCREENSAVER_WINDOW, for the message), else the root window of the X display. Throws
  // WindowError when there is no X display, or no such window.
  virtual uint32_t ScreensaverWindow(std::optional<uint32_t> id, const char* namedBy) const = 0;
  // Where no display was reached: the X display that DISPLAY names, when it cannot be opened;
  // else empty.
  virtual std::string UnopenedDisplay() const = 0;
  // The platform that shows the picture in a window on that display; it must not outlive
  // this object.
  virtual std::unique_ptr<Platform> OpenPlatform(PlatformConfig config,
                                                 const WindowSettings& settings,
                                                 ScreenshotHook screenshot) = 0;
};

inline constexpr const char* WindowModuleName = "window";

}  // namespace kepl

// The window module's entry point: SDL's video started for those displays, owned by the caller.
extern "C" kepl::WindowFrontend* kepl_module_window(kepl::WindowDisplays displays);
