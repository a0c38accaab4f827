// The window platform: the picture in a desktop window (SDL2), paced by the show's own clock.
//
// The text screen is the platform's console stream, written after the window has closed.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/frame_pixels.h"
#include "platform/window/layout.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace kepl {

struct WindowSettings {
  std::optional<uint32_t> FramesPerSecond = ShowFramesPerSecond;  // none: unpaced
  Aspect Shape = Aspect::FourByThree;
  bool IntegerScale = false;
  bool Fullscreen = false;
};

// Given what the window shows when F12 is pressed.
using ScreenshotHook = std::function<void(const Picture&, const Dac&)>;

// A window could not be opened or drawn into; the message says why.
struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SDL's video while it lives, started once: looking for a display and opening the window use
// the one connection (a bare X server resets when its last client leaves).
class VideoSystem {
 public:
  VideoSystem();
  ~VideoSystem();
  VideoSystem(const VideoSystem&) = delete;
  VideoSystem& operator=(const VideoSystem&) = delete;

  // True when SDL reached a real display: its offscreen and dummy drivers do not count.
  bool ReachesDisplay() const { return reached_; }

 private:
  bool started_ = false;
  bool reached_ = false;
};

class WindowPlatform final : public Platform {
 public:
  // `video` reaches a display and outlives the platform.
  WindowPlatform(PlatformConfig config, WindowSettings settings, const VideoSystem& video);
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
  void Present(const Picture& videoMemory, const Dac& dac, Clock::time_point now);
  void WaitUntil(Clock::time_point due);
  void HoldUntilKey();
  void HandleEvents();
  void Handle(const SDL_Event& event);
  void Draw();
  void FitPrescaled(Extent size);
  void ToggleFullscreen();

  WindowSettings settings_;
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
  Clock::time_point lastPresent_{};
};

}  // namespace kepl
