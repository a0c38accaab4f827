#include "platform/window/window_platform.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/window/keys.h"
#include "platform/window/screensaver_window.h"

namespace kepl {
namespace {

// Where SDL finds no display it falls back to drivers that draw nowhere.
bool DrawsNowhere(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// The drivers that can reach a display, in SDL's order. Wayland is left out where it cannot
// be reached, so that its client library does not report that on standard error. An
// SDL_VIDEODRIVER in the environment still has the last word.
void PreferRealDisplays() {
  const bool waylandReachable = std::getenv("XDG_RUNTIME_DIR") != nullptr;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (DrawsNowhere(name) || (name == "wayland" && !waylandReachable)) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
}

[[noreturn]] void Fail(const char* what) {
  throw WindowError(std::string(what) + ": " + SDL_GetError());
}

Extent UsableDesktop() {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

}  // namespace

// SIGINT stays the break watch's: SDL would otherwise turn it into a quit event.
VideoSystem::VideoSystem(Displays displays) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (displays == Displays::X11Only) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  } else {
    PreferRealDisplays();
  }
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* driver = started_ ? SDL_GetCurrentVideoDriver() : nullptr;
  reached_ = driver != nullptr && !DrawsNowhere(driver);
}

VideoSystem::~VideoSystem() {
  if (started_) SDL_Quit();  // all of SDL, its D-Bus connection too
}

uint32_t VideoSystem::ScreensaverWindow(const char* named) const {
  return kepl::ScreensaverWindow(named);
}

std::unique_ptr<Platform> VideoSystem::OpenPlatform(PlatformConfig config,
                                                    const WindowSettings& settings,
                                                    ScreenshotHook screenshot) {
  auto platform = std::make_unique<WindowPlatform>(std::move(config), settings, *this);
  platform->SetScreenshotHook(std::move(screenshot));
  return platform;
}

void WindowPlatform::Deleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void WindowPlatform::Deleter::operator()(SDL_Renderer* renderer) const {
  SDL_DestroyRenderer(renderer);
}
void WindowPlatform::Deleter::operator()(SDL_Texture* texture) const {
  SDL_DestroyTexture(texture);
}

WindowPlatform::WindowPlatform(PlatformConfig config, WindowSettings settings,
                               const VideoSystem&)
    : Platform(std::move(config)), settings_(settings) {}

WindowPlatform::~WindowPlatform() { ShowTextScreen(); }

void WindowPlatform::ShowGraphicsScreen() {
  OpenWindow();
  Draw();  // black until the first frame
  if (settings_.FramesPerSecond) pacer_.emplace(*settings_.FramesPerSecond, Clock::now());
}

void WindowPlatform::OpenWindow() {
  if (settings_.DrawOn) {
    const auto id = uintptr_t(*settings_.DrawOn);
    window_.reset(SDL_CreateWindowFrom(reinterpret_cast<const void*>(id)));
    if (!window_) Fail("cannot draw on the screensaver's window");
  } else {
    OpenOwnWindow();
  }
  // No vsync: the show keeps its own clock, whatever pace the display server keeps.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) Fail("cannot draw into the window");
  picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight));
  if (!picture_) Fail("cannot make the picture's texture");
  SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  if (!settings_.DrawOn) SDL_ShowWindow(window_.get());
  SDL_StopTextInput();  // keys only: no input method in the way

  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_.get());
  const int hertz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                        ? mode.refresh_rate
                        : 60;
  refreshInterval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / hertz;
}

void WindowPlatform::OpenOwnWindow() {
  const Extent size = DefaultWindowSize(UsableDesktop(), settings_.Shape);
  // Hidden until it can be drawn into: making the renderer may make the window anew.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(settings_.Title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, size.Width, size.Height, flags));
  if (!window_) Fail("cannot open a window");
  SDL_SetWindowMinimumSize(window_.get(), ScreenWidth, ScreenHeight);
}

void WindowPlatform::ShowTextScreen() {
  prescaled_.reset();
  picture_.reset();
  renderer_.reset();
  window_.reset();
  pictureShown_ = false;
}

// Unpaced, a frame is shown only when the display can have shown the one before; the last
// one always.
void WindowPlatform::ShowFrame(const Picture& videoMemory, const Dac& dac, bool last) {
  const Clock::time_point now = Clock::now();
  if (pacer_ || last || now - lastPresent_ >= refreshInterval_) Present(videoMemory, dac, now);
}

bool WindowPlatform::PollKey(KeyWait wait) {
  if (wait == KeyWait::ForKey) {
    HoldUntilKey();
  } else if (pacer_) {
    WaitUntil(pacer_->FrameDue(Clock::now()));
  } else {
    HandleEvents();
  }
  return keyWaiting_;
}

void WindowPlatform::Present(const Picture& videoMemory, const Dac& dac, Clock::time_point now) {
  if (!UploadFrame(*picture_, videoMemory, dac, colours_)) {
    Fail("cannot update the picture");
  }
  pictureShown_ = true;
  Draw();
  lastPresent_ = now;
}

// A signal does not end SDL's wait, so break and stop requests are looked at between waits.
void WindowPlatform::HoldUntilKey() {
  while (!keyWaiting_ && !BreakOrStopPending()) {
    SDL_WaitEventTimeout(nullptr, 50);
    HandleEvents();
  }
}

// Idle until the frame is due, waking for events; a key or a request ends the wait at once.
void WindowPlatform::WaitUntil(Clock::time_point due) {
  for (;;) {
    HandleEvents();
    if (keyWaiting_ || BreakOrStopPending()) return;
    const auto left = due - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (ms > 0) {
      SDL_WaitEventTimeout(nullptr, int(ms));
    } else {
      std::this_thread::sleep_until(due);
    }
  }
}

void WindowPlatform::HandleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
}

void WindowPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      keyWaiting_ = true;  // closing the window ends the show as a key does
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Draw();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      Draw();
      break;
    case SDL_KEYDOWN:
      switch (ClassifyKey(event.key.keysym)) {
        case KeyRole::Keystroke:
          keyWaiting_ = true;
          break;
        case KeyRole::Break:
          RequestBreak();
          keyWaiting_ = true;
          break;
        case KeyRole::ToggleFullscreen:
          if (!event.key.repeat) ToggleFullscreen();
          break;
        case KeyRole::Screenshot:
          if (!event.key.repeat && screenshot_) {
            screenshot_(VideoMemory(), DacEntries(), FramesPresented());
          }
          break;
        case KeyRole::None:
          break;
      }
      break;
    default:
      break;
  }
}

// The picture scaled up by whole factors into the prescaled texture, then that drawn to the
// picture's place in one filtered pass; exact when the two sizes agree.
void WindowPlatform::Draw() {
  SDL_Renderer* renderer = renderer_.get();
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const PictureLayout layout = LayOut({width, height}, settings_.Shape, settings_.IntegerScale);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  if (pictureShown_) {
    FitPrescaled(layout.Prescaled);
    SDL_SetRenderTarget(renderer, prescaled_.get());
    SDL_RenderCopy(renderer, picture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
  }
  SDL_RenderClear(renderer);
  if (pictureShown_) {
    const Placement& at = layout.Picture;
    const SDL_Rect target{at.X, at.Y, at.Size.Width, at.Size.Height};
    SDL_SetTextureScaleMode(prescaled_.get(), at.Size == layout.Prescaled ? SDL_ScaleModeNearest
                                                                          : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer, prescaled_.get(), nullptr, &target);
  }
  SDL_RenderPresent(renderer);
}

// Made anew only when the window's size asks for other factors.
void WindowPlatform::FitPrescaled(Extent size) {
  if (prescaled_ && size == prescaledSize_) return;
  prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, size.Width, size.Height));
  if (!prescaled_) Fail("cannot make the prescaled texture");
  prescaledSize_ = size;
}

// Desktop fullscreen on the display the window is on.
void WindowPlatform::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace kepl

kepl::WindowFrontend* kepl_module_window(kepl::WindowDisplays displays) {
  return new kepl::VideoSystem(displays);
}
