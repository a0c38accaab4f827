// The window platform: the picture in a desktop window (SDL2), paced by the show's own clock and
// presented in step with the display.
//
// The text screen is the platform's console stream, written after the window has closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/platform.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/frame_pixels.h"
#include "platform/window/layout.h"
#include "platform/window/present_stats.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace kepl {

struct WindowSettings {
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
  Aspect Shape = Aspect::FourByThree;
  bool IntegerScale = false;
  bool Fullscreen = false;
  // Paced presents wait for the display's refresh; where it refreshes more slowly than the
  // show runs, each refresh gets the frame due then and the others are left out.
  bool Vsync = true;
  PresentStats* Presents = nullptr;  // told of every frame shown or left out
  std::string Title = "kepl";
  // An X window to draw on instead of one of its own (a screensaver's). Its keys stay its
  // owner's: SDL does not ask for the key events of a window it did not make.
  std::optional<uint32_t> DrawOn;
};

// The status a show ends with when its display goes away: the display is unavailable, as when
// there is none to begin with.
inline constexpr int DisplayLostStatus = 69;

// Given what the window shows when F12 is pressed, and the number of its frame.
using ScreenshotHook = std::function<void(const Picture&, const Dac&, uint64_t frame)>;

// A window could not be opened or drawn into; the message says why.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SDL's video while it lives, started once: looking for a display and opening the window use
// the one connection (a bare X server resets when its last client leaves).
class VideoSystem {
 public:
  enum class Displays : uint8_t { Any, X11Only };
  explicit VideoSystem(Displays displays = Displays::Any);
  ~VideoSystem();
  VideoSystem(const VideoSystem&) = delete;
  VideoSystem& operator=(const VideoSystem&) = delete;

  // True when SDL reached a real display: its offscreen and dummy drivers do not count.
  bool ReachesDisplay() const { return reached_; }

  // From now on a lost connection to the display `window` is on is noted, and DisplayLost
  // tells. SDL is then left as it is at the end, since closing a lost connection would end the
  // process on the spot; the process's own end takes it.
  void WatchDisplay(SDL_Window& window);
  bool DisplayLost() const { return lost_; }

 private:
  bool started_ = false;
  bool reached_ = false;
  bool lost_ = false;  // set from inside Xlib
};

class WindowPlatform final : public Platform {
 public:
  // `video` reaches a display and outlives the platform.
  WindowPlatform(PlatformConfig config, WindowSettings settings, VideoSystem& video);
  ~WindowPlatform() override;

  void SetScreenshotHook(ScreenshotHook hook) { screenshot_ = std::move(hook); }

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  void ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) override;
  bool PollKey(KeyWait wait) override;

 private:
  struct Deleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  using Clock = FramePacer::Clock;

  void OpenWindow();
  void MakeRenderer(bool vsync);
  void FollowRefresh(bool vsync);
  bool DueOnDisplay(Clock::time_point now) const;
  void OpenOwnWindow();
  void EndIfDisplayLost();
  void Present(const Picture& videoMemory, const Dac& dac, Clock::time_point now);
  void WaitUntil(Clock::time_point due);
  void HoldUntilKey();
  void HandleEvents();
  void Handle(const SDL_Event& event);
  void UpdatePointer(Clock::time_point now);
  void Draw();
  void FitPrescaled(Extent size);
  void ToggleFullscreen();

  WindowSettings settings_;
  VideoSystem& video_;
  ScreenshotHook screenshot_;
  std::unique_ptr<SDL_Window, Deleter> window_;
  std::unique_ptr<SDL_Renderer, Deleter> renderer_;
  std::unique_ptr<SDL_Texture, Deleter> picture_;     // 320x200, the frame through the DAC
  std::unique_ptr<SDL_Texture, Deleter> prescaled_;   // whole multiples of 320x200
  Extent prescaledSize_;
  Argb8888Table colours_{};
  bool pictureShown_ = false;
  bool keyWaiting_ = false;
  std::optional<FramePacer> pacer_;
  Clock::duration refreshInterval_{};
  bool waitsForDisplay_ = false;             // a present returns at the display's refresh
  std::optional<RefreshSchedule> refreshes_;  // paced, on a display slower than the show
  Clock::time_point lastPresent_{};
  Clock::time_point lastMotion_{};
  bool pointerHidden_ = false;
};

}  // namespace kepl
