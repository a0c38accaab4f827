// The window platform: the picture in a desktop window (SDL2), paced by the show's own clock and
// presented in step with the display.
//
// The text screen is the platform's console stream, written after the window has closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/crt_look.h"
#include "platform/platform.h"
#include "frontends/window/frame_pixels.h"
#include "frontends/window/layout.h"
#include "frontends/window/present_stats.h"
#include "frontends/window/refresh_schedule.h"
#include "frontends/window/window_frontend.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace kepl {

// The status a show ends with when its display goes away: the display is unavailable, as when
// there is none to begin with.
inline constexpr int DisplayLostStatus = UnavailableStatus;

// The window module's frontend: SDL's video while it lives, started once.
class VideoSystem final : public WindowFrontend {
 public:
  using Displays = WindowDisplays;
  explicit VideoSystem(Displays displays = Displays::Any);
  ~VideoSystem() override;
  VideoSystem(const VideoSystem&) = delete;
  VideoSystem& operator=(const VideoSystem&) = delete;

  bool ReachesDisplay() const override { return reached_; }
  uint32_t ScreensaverWindow(std::optional<uint32_t> id, const char* namedBy) const override;
  std::string UnopenedDisplay() const override;
  std::unique_ptr<Platform> OpenPlatform(PlatformConfig config, const WindowSettings& settings,
                                         ScreenshotHook screenshot) override;

  // From now on a lost connection to the display `window` is on is noted, and DisplayLost
  // tells. SDL is then left as it is at the end, since closing a lost connection would end the
  // process on the spot; the process's own end takes it.
  void WatchDisplay(SDL_Window& window);
  bool DisplayLost() const { return lost_; }
  // An X error came: the window is gone, or can no longer be drawn on.
  bool WindowLost() const { return windowLost_; }

 private:
  bool started_ = false;
  bool reached_ = false;
  bool lost_ = false;        // set from inside Xlib
  bool windowLost_ = false;  // so is this
};

class WindowPlatform final : public HostPlatform {
 public:
  // `video` reaches a display and outlives the platform.
  WindowPlatform(PlatformConfig config, WindowSettings settings, VideoSystem& video);
  ~WindowPlatform() override;

  void SetScreenshotHook(ScreenshotHook hook) { screenshot_ = std::move(hook); }

 protected:
  void ShowGraphicsScreen() override;
  void ShowTextScreen() override;
  void ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) override;
  bool WaitForEvents(std::optional<Clock::time_point> until) override;

 private:
  struct Deleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  void OpenWindow();
  void MakeRenderer(bool vsync);
  void FollowRefresh(bool vsync);
  bool DueOnDisplay(Clock::time_point now);
  void OpenOwnWindow();
  void ShowIcon();
  void EndIfDisplayLost();
  void Present(const Picture& videoMemory, const Dac& dac, Clock::time_point now);
  void WaitUntil(Clock::time_point due);
  void HoldUntilKey();
  void HandleEvents();
  void Handle(const SDL_Event& event);
  void UpdatePointer(Clock::time_point now);
  void Draw();
  void Prescale(Extent size);
  void DrawCrt(Extent size);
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
  // With --crt: the look at the picture's size in the window, and the texture it is drawn into.
  std::optional<CrtLook> crt_;
  std::unique_ptr<SDL_Texture, Deleter> crtPicture_;
  bool crtStale_ = false;    // a frame came since the look was last drawn
  bool sharpStale_ = false;  // the same for the 320x200 texture, which --crt fills only if used
  Argb8888Table colours_{};
  bool pictureShown_ = false;
  bool keyWaiting_ = false;
  Clock::duration refreshInterval_{};
  bool waitsForDisplay_ = false;             // a present returns at the display's refresh
  std::optional<RefreshSchedule> refreshes_;  // paced, on a display slower than the show
  Clock::time_point lastPresent_{};
  Clock::time_point lastMotion_{};
  bool pointerHidden_ = false;
};

}  // namespace kepl
